/*
 * Checks the JSON helpers: escaping of texts, readers that fall back to a default, enums by name,
 * fields added to a section, and dates to the minute. The readers take a pointer to an object,
 * which may be null, and treat a missing key and a value of the wrong kind alike. The date test
 * sets the process-wide clock, because the century of a two-digit year depends on it.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "profile/JSU.h"

using namespace steplog;

namespace {
// The text has to be valid JSON, as the value is taken without a check.
Json Obj(std::string_view text) {
    return *ReadJson(text).value;
}
}  // namespace

TEST(JSU, EncodeDecodeRoundTrip) {
    const char* texts[] = {
        "",                   // empty
        "plain",              // nothing to escape
        "a \"quoted\" word",  // quotes
        "back\\slash",        // one backslash
        "\\\"",               // backslash before a quote
        "\\\\\"\"",           // runs of both
        "ends with \\",       // trailing backslash
        "line\nbreak\ttab",   // control characters are kept as they are
    };
    for (const char* text : texts) EXPECT_EQ(JSU::Decode(JSU::Encode(text)), text) << text;
    // Fixes the escaped form itself, which a round trip can't: each quote and each backslash gets
    // one backslash in front, so \o/ becomes \\o/.
    EXPECT_EQ(JSU::Encode("say \"hi\" \\o/"), "say \\\"hi\\\" \\\\o/");
}

TEST(JSU, ReadersTakeDefaultsForAbsentAndWrongKinds) {
    Json o = Obj(R"({"s": "text", "n": 7, "f": 2.5, "b": true, "sn": 5, "ns": "x", "null": null})");
    EXPECT_EQ(JSU::MandatoryString(&o, "s"), "text");
    EXPECT_EQ(JSU::MandatoryString(&o, "missing"), "");
    EXPECT_EQ(JSU::MandatoryString(nullptr, "s"), "");
    EXPECT_EQ(JSU::MandatoryInt(&o, "n"), 7);
    EXPECT_EQ(JSU::MandatoryInt(&o, "missing"), 0);
    EXPECT_EQ(JSU::OptionalString(&o, "s", "d"), "text");
    EXPECT_EQ(JSU::OptionalString(&o, "missing", "d"), "d");
    EXPECT_EQ(JSU::OptionalString(&o, "sn", "d"), "d");  // a number where a text is expected
    EXPECT_EQ(JSU::OptionalInt(&o, "n", -1), 7);
    EXPECT_EQ(JSU::OptionalInt(&o, "ns", -1), -1);  // a text where a number is expected
    EXPECT_FLOAT_EQ(JSU::OptionalFloat(&o, "f", 0), 2.5f);
    EXPECT_TRUE(JSU::OptionalBool(&o, "b", false));
    EXPECT_TRUE(JSU::OptionalBool(&o, "ns", true));
    // Keys are tried in the given order: "missing" is passed over and "null" wins over "s".
    EXPECT_EQ(JSU::AnyOf(&o, {"missing", "null", "s"}), o.Find("null"));  // present, whatever its value
    const std::vector<std::string_view> allowed{"a", "text"};
    // The result is a position in allowed, so "text" gives 1. For a missing key the mandatory
    // reader gives -1, while the optional one takes its default either as an index or as a name to
    // look up.
    EXPECT_EQ(JSU::MandatoryIndex(&o, "s", allowed), 1);
    EXPECT_EQ(JSU::MandatoryIndex(&o, "missing", allowed), -1);
    EXPECT_EQ(JSU::OptionalIndex(&o, "missing", allowed, 0), 0);
    EXPECT_EQ(JSU::OptionalIndex(&o, "missing", allowed, std::string_view("text")), 1);
}

TEST(JSU, EnumsByNameLogInvalidNames) {
    Json o = Obj(R"({"mark": "Good", "bad": "Great"})");
    EXPECT_EQ(JSU::OptionalEnum(&o, "mark", ResultMark::Avg), ResultMark::Good);
    EXPECT_EQ(JSU::OptionalEnum(&o, "missing", ResultMark::Avg), ResultMark::Avg);
    LogCapture log;
    // An unknown name falls back to the default like a missing key, but is logged as an error.
    EXPECT_EQ(JSU::OptionalEnum(&o, "bad", ResultMark::Avg), ResultMark::Avg);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Invalid enum value 'Great'"));
    EXPECT_EQ(JSU::ParseEnum("Ban", ChartPriority::Default), ChartPriority::Ban);
    EXPECT_EQ(EnumName(ChartPriority::Ban), "Ban");
    EXPECT_EQ(EnumName(Attitude::L5), "L5");
}

TEST(JSU, BuildingCreatesObjectsOnlyWhenSomethingIsAdded) {
    Json section;
    // Adding a null value leaves the section null, so an empty section never turns into an empty
    // object; the first real value makes it one.
    JSU::AddField(section, "none", Json());
    EXPECT_TRUE(section.IsNull());
    JSU::AddField(section, "n", 3);
    JSU::AddField(section, "t", "x");
    JSU::AddField(section, "b", true);
    EXPECT_EQ(WriteJson(section, JsonStyle::Compact), R"({"n":3,"t":"x","b":true})");
}

TEST(JSU, DatesToTheMinute) {
    DateTime date{2019, 3, 5, 14, 7, 23};
    EXPECT_EQ(JSU::Date_dMyHm(date), "05.03.19 14:07");
    // Seconds are cut, not rounded, and both formatters have to agree on it, also for the smallest
    // date and for 59 seconds.
    for (DateTime d :
         {DateTime::MinValue(), DateTime{1999, 12, 31, 23, 59, 0}, DateTime{2029, 1, 9, 0, 5, 59}})
        EXPECT_EQ(JSU::Date_dMyHm(d), FormatDateMinutes(d));
    EXPECT_EQ(JSU::TryParseDate_dMyHm("05.03.19 14:07"), (DateTime{2019, 3, 5, 14, 7, 0}));
    DateTime::SetNow(DateTime{2026, 1, 1, 0, 0, 0});
    // Seen from the start of 2026, year 30 is read as 2030, but 50 would lie too far ahead and is
    // read as 1950.
    EXPECT_EQ(JSU::TryParseDate_dMyHm("01.01.30 00:00")->year, 2030);
    EXPECT_EQ(JSU::TryParseDate_dMyHm("01.01.50 00:00")->year, 1950);
    // Releases the clock, so that the set date doesn't reach later tests.
    DateTime::SetNow(std::nullopt);
    // Day and month need two digits each.
    EXPECT_FALSE(JSU::TryParseDate_dMyHm("5.3.19 14:07"));
    EXPECT_FALSE(JSU::TryParseDate_dMyHm(static_cast<const Json*>(nullptr)));
}
