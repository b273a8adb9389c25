// Standard JSON out of the lenient tree: what is mended, and that the rest stays as it was.

#include "platform/base/StrictJson.h"

#include <gtest/gtest.h>

#include <string>

namespace steplog {
namespace {

TEST(StrictJson, MendsOnlyWhatStandardJsonForbids) {
    const struct {
        std::string raw;  // as it stands between the quotes in the tree
        std::string written;
        const char* why;
    } cases[] = {
        {"plain", "\"plain\"", "unchanged"},
        {R"(say \"hi\" \\ ok)", R"("say \"hi\" \\ ok")", "the app's own escaping is JSON's"},
        {R"(a\u00e9\n\/)", R"("a\u00e9\n\/")", "JSON escapes kept"},
        {R"(C:\x\u12)", R"("C:\\x\\u12")", "a backslash that starts no escape"},
        {"trailing\\", R"("trailing\\")", "a backslash at the end"},
        {R"(\ud83c\udfb5 \ud83c \udfb5x)", R"("\ud83c\udfb5 \\ud83c \\udfb5x")",
         "surrogate escapes only in pairs"},
        {"a\"b", R"("a\"b")", "a bare quote"},
        {"line\nbreak\ttab\r\x01\x1f", R"("line\nbreak\ttab\r\u0001\u001f")", "control characters"},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5\"",
         "UTF-8 kept"},
        {"caf\xE9", R"("caf\u00e9")", "a Latin-1 byte"},
        {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",
         R"("\u00c0\u00af \u00ed\u00a0\u0080 \u00f4\u0090\u0080\u0080 \u00e2\u0082")",
         "overlong, surrogate, beyond U+10FFFF, cut short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteStrictJson(Json(c.raw), JsonStyle::Compact), c.written) << c.why;
}

TEST(StrictJson, KeepsDuplicateMembersAndTheShapeOfTheTree) {
    auto parsed = ReadJson(R"({"r": {"05.03.19 14:09": {"mark": "Bad"}, "05.03.19 14:09": {}},
                               "n": [1, 2.5, -3, true, null, [], {}], "k\\\"": "v"})");
    ASSERT_TRUE(parsed);
    std::string strict = WriteStrictJson(*parsed.value, JsonStyle::Compact);
    EXPECT_EQ(
        strict,
        R"({"r":{"05.03.19 14:09":{"mark":"Bad"},"05.03.19 14:09":{}},"n":[1,2.5,-3,true,null,[],{}],"k\\\"":"v"})");
    // Read back by our own reader, the same tree; indented as the lenient writer indents.
    auto back = ReadJson(strict);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back.value, *parsed.value);
    EXPECT_EQ(WriteStrictJson(*parsed.value), WriteJson(*parsed.value));
    EXPECT_EQ(WriteStrictJson(Json(1.0 / 0.0)), "null");
}

TEST(StrictJson, EscapesPlainTexts) {
    EXPECT_EQ(JsonEscaped(R"(my "photo" \ 1.jpg)"), R"(my \"photo\" \\ 1.jpg)");
    EXPECT_EQ(JsonEscaped("a\nb\xFF"), R"(a\nb\u00ff)");
    // What JsonEscaped makes, the strict writer leaves alone.
    EXPECT_EQ(WriteStrictJson(Json(JsonEscaped("x\\n\"\x7f"))), "\"x\\\\n\\\"\x7f\"");
}

}  // namespace
}  // namespace steplog
