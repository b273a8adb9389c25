/*
 * Holds the tape reader to the behaviour of ReadJson. The same text goes through both readers,
 * which must agree on accepting it; if they do, the tape is turned into a Json tree and compared
 * with the parsed one. Hand-picked texts and a folder of parsing samples feed this comparison, and
 * a last test covers nesting depth and lookups.
 */
#include "catalogue/JsonTape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "tests/SharedTestData.h"
#include "tests/catalogue/JsonTapeTestSupport.h"

namespace steplog {
namespace {

// The tape accepts exactly what ReadJson accepts and reads the same tree.
void ExpectSameAsReadJson(std::string_view text, const std::string& label) {
    JsonTape tape;
    bool tapeOk = tape.Read(text);
    auto parsed = ReadJson(text);
    // A failed assertion leaves only this helper, so the calling loop goes on with its next text.
    ASSERT_EQ(tapeOk, parsed.value.has_value()) << label << ": " << parsed.error;
    if (!tapeOk) return;
    Json fromTape = testing::TapeToJson(tape.Root());
    // Not-a-number never comes out of either reader, so plain equality is fine.
    EXPECT_EQ(WriteJson(fromTape, JsonStyle::Compact), WriteJson(*parsed.value, JsonStyle::Compact)) << label;
    EXPECT_TRUE(fromTape == *parsed.value) << label;
}

TEST(JsonTape, ReadsLikeReadJson) {
    // Valid and broken texts are mixed without saying which is which: only agreement between the
    // readers counts.
    const char* texts[] = {
        R"({"a": 1, "a": 2, "b": [true, false, null, "x\"y", -0.5e3, 12345678901234567890]})",
        "\xEF\xBB\xBF// comment\n{\"k\": [1, 2,], }\n",
        R"({"s": "raw \n and \\", "e": {}, "l": []})",
        "\"only a text\"",
        "  17  ",
        "[1e999, -1e999, 1e-999]",
        "{\"a\" 1}",
        "{\"a\": 1",
        "[1,,2]",
        "{,}",
        "tru",
        "01",
        "1.",
        "-",
        "\"\\",
        "[] x",
        "",
        "/",
        "{\"a\":1}//",
        "\"a\\\\\"",
        "{\"x\": [[[[]]]]}",
    };
    for (const char* text : texts) ExpectSameAsReadJson(text, text);
}

TEST(JsonTape, AgreesWithReadJsonOnTheParsingSuite) {
    STEPLOG_SHARED_TESTDATA(dir, "json/test_parsing");
    auto files = ListFiles(dir);
    // An empty folder would let the loop below pass without comparing anything.
    ASSERT_FALSE(files.empty()) << dir;
    LogCapture quiet;
    for (const auto& file : files) {
        auto text = ReadFile(file.path);
        ASSERT_TRUE(text) << file.name;
        ExpectSameAsReadJson(*text, file.name);
    }
}

TEST(JsonTape, DepthBoundAndFindAndAbsentNodes) {
    // 300 levels exceed the default bound but fit the 400 given below. The same tape is read again
    // after the refusal.
    std::string deep(300, '[');
    deep += std::string(300, ']');
    JsonTape tape;
    EXPECT_FALSE(tape.Read(deep));
    EXPECT_FALSE(tape.Root());
    EXPECT_TRUE(tape.Read(deep, JsonReadOptions{400}));

    ASSERT_TRUE(tape.Read(R"({"a": {"b": 2}, "a": 3, "c": "t"})"));
    JsonTape::Node root = tape.Root();
    // Both members named "a" are counted, although Find reaches only the first.
    EXPECT_EQ(root.size(), 3u);
    EXPECT_EQ(root.Find("a").Find("b").AsInt(), 2);  // the first member of a repeated name
    EXPECT_EQ(root.Find("c").AsString(), "t");
    // An absent node can be used like a present one: it yields defaults, and Find on it gives
    // another absent node, so chained lookups need no checks between.
    JsonTape::Node missing = root.Find("zz");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.AsString(), "");
    EXPECT_EQ(missing.AsInt(7), 7);
    EXPECT_EQ(missing.Find("x").size(), 0u);
}

}  // namespace
}  // namespace steplog
