/*
 * Checks the two text forms of a date, the minute form and the file stamp, along with calendar
 * arithmetic and the clock that can be fixed. SetNow changes a clock shared by the whole program,
 * so each test that fixes it ends by handing it back with nullopt; otherwise later tests would
 * depend on their order.
 */
#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

namespace steplog {
namespace {

TEST(DateTime, FormatsAndParsesMinutes) {
    // The text form has no seconds, so the 42 is lost and the time reads back as 14:07:00.
    DateTime t{2019, 3, 5, 14, 7, 42};
    EXPECT_EQ(FormatDateMinutes(t), "05.03.19 14:07");
    auto back = ParseDateMinutes("05.03.19 14:07");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (DateTime{2019, 3, 5, 14, 7, 0}));
}

// The window runs from 79 years back to 20 ahead. In 2026 that is 1947 to 2046, so 46 and 47 fall
// on opposite ends; in 2085 it is 2006 to 2105, so 04 becomes 2104 and 06 stays 2006.
TEST(DateTime, TwoDigitYearsAreReadInAWindowAroundThePresent) {
    // Up to 20 years ahead of the present year, the rest behind.
    const struct {
        DateTime now;
        const char* text;
        int year;
    } cases[] = {{{2026, 12, 25, 10, 0, 0}, "01.01.00 00:00", 2000},
                 {{2026, 12, 25, 10, 0, 0}, "01.01.30 00:00", 2030},
                 {{2026, 12, 25, 10, 0, 0}, "31.12.46 23:59", 2046},
                 {{2026, 12, 25, 10, 0, 0}, "01.01.47 00:00", 1947},
                 {{2026, 12, 25, 10, 0, 0}, "01.01.99 00:00", 1999},
                 {{2019, 3, 5, 0, 0, 0}, "01.01.39 00:00", 2039},
                 {{2019, 3, 5, 0, 0, 0}, "01.01.40 00:00", 1940},
                 {{2085, 1, 1, 0, 0, 0}, "01.01.04 00:00", 2104},
                 {{2085, 1, 1, 0, 0, 0}, "01.01.06 00:00", 2006}};
    for (const auto& c : cases) {
        DateTime::SetNow(c.now);
        EXPECT_EQ(ParseDateMinutes(c.text)->year, c.year) << c.text;
    }
    DateTime::SetNow(std::nullopt);
    // Uses the real clock again: 31 reads as 2031 while the present year is between 2011 and 2110.
    DateTime date{2031, 6, 1, 8, 30, 0};
    EXPECT_EQ(*ParseDateMinutes(FormatDateMinutes(date)), date);  // a result of 2031 reads back as 2031
}

TEST(DateTime, FileStampsReadTheSameYearWhateverTheClock) {
    // Stamps order generations: a run with a wrong clock must order them as every other run does.
    for (DateTime now :
         {DateTime{1970, 1, 1, 0, 0, 0}, DateTime{2026, 12, 25, 10, 0, 0}, DateTime{2060, 1, 1, 0, 0, 0}}) {
        DateTime::SetNow(now);
        // The split is fixed here: 70 to 99 are 19xx and 00 to 69 are 20xx. Under the moving
        // window of the minute form, 69 would read as 1969 in 2026.
        const std::pair<const char*, int> cases[] = {{"700101-000000", 1970},
                                                     {"991231-235959", 1999},
                                                     {"000101-000000", 2000},
                                                     {"260305-140723", 2026},
                                                     {"691231-235959", 2069}};
        for (const auto& [stamp, year] : cases) EXPECT_EQ(ParseFileStamp(stamp)->year, year) << stamp;
    }
    DateTime::SetNow(std::nullopt);
}

// Each text breaks one rule: empty, no leading zeros, day 32, 29 February in a common year, month
// 13, hour 24, minute 60, wrong separators, and a character left over at the end.
TEST(DateTime, RejectsMalformedDates) {
    for (const char* text : {"", "5.3.19 14:07", "32.01.19 10:00", "29.02.19 10:00", "01.13.19 10:00",
                             "01.01.19 24:00", "01.01.19 10:60", "01-01-19 10:00", "01.01.19 10:00x"})
        EXPECT_FALSE(ParseDateMinutes(text)) << text;
    // 2020 is a leap year, so the same day that fails for 2019 is accepted.
    EXPECT_TRUE(ParseDateMinutes("29.02.20 10:00"));
}

TEST(DateTime, FileStampRoundTrip) {
    DateTime t{2026, 12, 23, 4, 5, 6};
    EXPECT_EQ(FormatFileStamp(t), "261223-040506");
    EXPECT_EQ(*ParseFileStamp("261223-040506"), t);
    // A stamp puts the year first, then month and day, so the 13 here is the month.
    EXPECT_FALSE(ParseFileStamp("261323-040506"));
}

TEST(DateTime, ArithmeticOnTheCivilCalendar) {
    // Chosen so that both steps cross a boundary: an hour past 23:30 is the next day, which exists
    // as 29 February in 2020, and two days on is 1 March.
    DateTime t{2020, 2, 28, 23, 30, 0};
    EXPECT_EQ(t.AddMinutes(60), (DateTime{2020, 2, 29, 0, 30, 0}));
    EXPECT_EQ(t.AddDays(2), (DateTime{2020, 3, 1, 23, 30, 0}));
    // The span covers the whole of 2020, hence 366 days of 1440 minutes.
    EXPECT_EQ((DateTime{2021, 1, 1}).TotalMinutes() - (DateTime{2020, 1, 1}).TotalMinutes(), 366 * 1440);
    // Both a week counted from Sunday as 0 and one from Monday as 1 give 3, so this check does not
    // tell them apart.
    EXPECT_EQ((DateTime{2026, 12, 23}).DayOfWeek(), 3);  // a Wednesday
    EXPECT_LT(DateTime::MinValue(), t);
}

TEST(DateTime, NowCanBeFixed) {
    DateTime::SetNow(DateTime{2024, 1, 2, 3, 4, 0});
    EXPECT_EQ(DateTime::Now(), (DateTime{2024, 1, 2, 3, 4, 0}));
    DateTime::SetNow(std::nullopt);
    // The real date is unknown to the test, so only a lower bound can be checked.
    EXPECT_GT(DateTime::Now().year, 2020);
}

}  // namespace
}  // namespace steplog
