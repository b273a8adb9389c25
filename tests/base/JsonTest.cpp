#include "platform/base/Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/SharedTestData.h"

namespace steplog {
namespace {

Json Read(std::string_view text) {
    auto result = ReadJson(text);
    EXPECT_TRUE(result) << text << ": " << result.error;
    return result ? *result.value : Json();
}

TEST(JsonReader, KeepsTextsAsWrittenBetweenTheQuotes) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("a\"b")", R"(a\"b)"},                      // a backslash only keeps the quote from closing
        {R"("c:\\")", R"(c:\\)"},                      // an even run of backslashes lets the quote close
        {R"("\u0041\n")", R"(\u0041\n)"},              // escapes are not decoded
        {"\"line\nbreak\ttab\"", "line\nbreak\ttab"},  // raw control characters accepted
        {"\"\xC3\xA9\"", "\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.json).AsString(), c.expected) << c.json;
}

TEST(JsonReader, KeepsDuplicateMembersInDocumentOrder) {
    Json value = Read(R"({"05.03.19 14:07": 1, "x": 2, "05.03.19 14:07": 3})");
    ASSERT_EQ(value.size(), 3u);
    EXPECT_EQ(value.Members()[0].value.AsInt(), 1);
    EXPECT_EQ(value.Members()[2].name, "05.03.19 14:07");
    EXPECT_EQ(value.Members()[2].value.AsInt(), 3);
    EXPECT_EQ(value["05.03.19 14:07"].AsInt(), 1);  // lookup finds the first
    std::string written = WriteJson(value, JsonStyle::Compact);
    EXPECT_EQ(written, R"({"05.03.19 14:07":1,"x":2,"05.03.19 14:07":3})");
}

TEST(JsonReader, AcceptsLenientForms) {
    EXPECT_EQ(Read("[1, 2, ]").size(), 2u);
    EXPECT_EQ(Read("{\"a\": 1,}").size(), 1u);
    EXPECT_EQ(Read("\xEF\xBB\xBF{}").type(), Json::Type::Object);
    EXPECT_EQ(Read("// catalogue\n{\"a\": [] // none\n}").size(), 1u);
}

TEST(JsonReader, RejectsMalformedTextWithPosition) {
    const char* cases[] = {
        "",           // nothing
        "{",          // unterminated object
        "[1 2]",      // missing comma
        "\"open",     // unterminated text
        "{\"a\" 1}",  // missing colon
        "01",         // leading zero
        "1.",         // no fraction digits
        "tru",        // cut literal
        "{} x",       // text after the value
        "[,1]",       // leading comma
    };
    for (const char* text : cases) {
        auto result = ReadJson(text);
        EXPECT_FALSE(result) << text;
        EXPECT_FALSE(result.error.empty()) << text;
    }
    auto result = ReadJson("{\n  \"a\": x}");
    EXPECT_EQ(result.error, "unexpected character 'x' at line 2, column 8");
}

TEST(JsonReader, BoundsNestingDepth) {
    std::string deep(100000, '[');
    auto result = ReadJson(deep);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("nesting too deep"), std::string::npos);
    EXPECT_TRUE(ReadJson(std::string(150, '[') + std::string(150, ']')));
}

TEST(JsonReader, ReadsNumbers) {
    EXPECT_EQ(Read("-12").AsInt(), -12);
    EXPECT_DOUBLE_EQ(Read("1.5e2").AsDouble(), 150.0);
    EXPECT_EQ(Read("123456789012").AsInt64(), 123456789012LL);
    EXPECT_EQ(Read("1e999").AsInt(), 2147483647);  // overflow clamps, never undefined
    EXPECT_EQ(Read("-1e999").AsInt64(), INT64_MIN);
    EXPECT_EQ(Read("1e-999").AsDouble(), 0.0);
    EXPECT_EQ(Read("\"7\"").AsInt(-1), -1);  // a text is not a number
}

TEST(JsonWriter, RoundTripsThroughTheIndentedForm) {
    Json doc = Json::MakeObject();
    doc.Add("version", 2);
    Json& prefs = doc.Add("preferences", Json::MakeObject());
    prefs.Add("currentScreen", "tracklist");
    prefs.Add("allowTags", true);
    doc.Add("notes", "say \\\"hi\\\"\nthere");
    doc.Add("list", Json::MakeArray()).Push(1.25);
    doc.Add("empty", Json::MakeObject());
    std::string text = WriteJson(doc);
    EXPECT_NE(text.find("\n  \"preferences\": {\n    \"currentScreen\": \"tracklist\""), std::string::npos)
        << text;
    EXPECT_EQ(Read(text), doc);
}

// The public JSON parsing suite: y_ files must parse; n_ and i_ files may be rejected or read
// leniently but must never crash or hang.
TEST(JsonReader, ParsingSuite) {
    namespace fs = std::filesystem;
    STEPLOG_SHARED_TESTDATA(dir, "json/test_parsing");
    int accepted = 0, files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string name = entry.path().filename().string();
        auto result = ReadJson(buffer.str());
        ++files;
        if (result) ++accepted;
        if (name.starts_with("y_")) {
            EXPECT_TRUE(result) << name << ": " << result.error;
        }
        if (result) {
            // Whatever was read writes back to something that reads to the same value.
            auto again = ReadJson(WriteJson(*result.value));
            EXPECT_TRUE(again) << name;
            if (again) {
                EXPECT_EQ(*again.value, *result.value) << name;
            }
        }
    }
    EXPECT_EQ(files, 318);
}

}  // namespace
}  // namespace steplog
