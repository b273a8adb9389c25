#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

namespace steplog {
namespace {

TEST(DateTime, FormatsAndParsesMinutes) {
    DateTime t{2019, 3, 5, 14, 7, 42};
    EXPECT_EQ(FormatDateMinutes(t), "05.03.19 14:07");
    auto back = ParseDateMinutes("05.03.19 14:07");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (DateTime{2019, 3, 5, 14, 7, 0}));
}

TEST(DateTime, TwoDigitYearsPivotAt30) {
    const struct {
        const char* text;
        int year;
    } cases[] = {{"01.01.00 00:00", 2000},
                 {"01.01.29 00:00", 2029},
                 {"01.01.30 00:00", 1930},
                 {"01.01.99 00:00", 1999}};
    for (const auto& c : cases) EXPECT_EQ(ParseDateMinutes(c.text)->year, c.year) << c.text;
}

TEST(DateTime, RejectsMalformedDates) {
    for (const char* text : {"", "5.3.19 14:07", "32.01.19 10:00", "29.02.19 10:00", "01.13.19 10:00",
                             "01.01.19 24:00", "01.01.19 10:60", "01-01-19 10:00", "01.01.19 10:00x"})
        EXPECT_FALSE(ParseDateMinutes(text)) << text;
    EXPECT_TRUE(ParseDateMinutes("29.02.20 10:00"));
}

TEST(DateTime, FileStampRoundTrip) {
    DateTime t{2026, 12, 23, 4, 5, 6};
    EXPECT_EQ(FormatFileStamp(t), "261223-040506");
    EXPECT_EQ(*ParseFileStamp("261223-040506"), t);
    EXPECT_FALSE(ParseFileStamp("261323-040506"));
}

TEST(DateTime, ArithmeticOnTheCivilCalendar) {
    DateTime t{2020, 2, 28, 23, 30, 0};
    EXPECT_EQ(t.AddMinutes(60), (DateTime{2020, 2, 29, 0, 30, 0}));
    EXPECT_EQ(t.AddDays(2), (DateTime{2020, 3, 1, 23, 30, 0}));
    EXPECT_EQ((DateTime{2021, 1, 1}).TotalMinutes() - (DateTime{2020, 1, 1}).TotalMinutes(), 366 * 1440);
    EXPECT_EQ((DateTime{2026, 12, 23}).DayOfWeek(), 3);  // a Wednesday
    EXPECT_LT(DateTime::MinValue(), t);
}

TEST(DateTime, NowCanBeFixed) {
    DateTime::SetNow(DateTime{2024, 1, 2, 3, 4, 0});
    EXPECT_EQ(DateTime::Now(), (DateTime{2024, 1, 2, 3, 4, 0}));
    DateTime::SetNow(std::nullopt);
    EXPECT_GT(DateTime::Now().year, 2020);
}

}  // namespace
}  // namespace steplog
