#pragma once
// Local date-times without a zone, as the profile stores them ("dd.MM.yy HH:mm", to the minute) and
// as file stamps name them ("yyMMdd-HHmmss"). Arithmetic is on the civil calendar, so a difference
// in minutes never depends on daylight-saving changes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace steplog {

struct DateTime {
    int year = 1;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Days since 0001-01-01 and seconds since then: a total order and the basis of arithmetic.
    int64_t DayNumber() const;
    int64_t TotalSeconds() const;
    int64_t TotalMinutes() const { return TotalSeconds() / 60; }
    static DateTime FromTotalSeconds(int64_t seconds);

    DateTime AddSeconds(int64_t seconds) const { return FromTotalSeconds(TotalSeconds() + seconds); }
    DateTime AddMinutes(int64_t minutes) const { return AddSeconds(minutes * 60); }
    DateTime AddDays(int64_t days) const { return AddSeconds(days * 86400); }
    DateTime Date() const { return {year, month, day, 0, 0, 0}; }  // midnight of the same day
    DateTime TruncatedToMinute() const { return {year, month, day, hour, minute, 0}; }
    int DayOfWeek() const;  // 0 = Sunday .. 6 = Saturday

    bool IsValid() const;
    auto operator<=>(const DateTime& other) const { return TotalSeconds() <=> other.TotalSeconds(); }
    bool operator==(const DateTime& other) const { return TotalSeconds() == other.TotalSeconds(); }

    static DateTime MinValue() { return {1, 1, 1, 0, 0, 0}; }
    static DateTime MaxValue() { return {9999, 12, 31, 23, 59, 59}; }

    // The current local time, or the fixed time set by SetNow (the "--now" option and tests).
    static DateTime Now();
    static void SetNow(std::optional<DateTime> fixed);
    static DateTime FromUnixLocal(int64_t unixSeconds);
};

// "dd.MM.yy HH:mm". A two-digit year is read in a window around the present: the next 20 years
// ahead, the 80 before them behind (in 2026: 00..46 are 2000..2046, 47..99 are 1947..1999).
std::string FormatDateMinutes(const DateTime& time);
std::optional<DateTime> ParseDateMinutes(std::string_view text);
// Whether "dd.MM.yy HH:mm" holds the time: it reads back as the same minute (its year lies in the
// window), and the first and last years of the window.
bool FitsDateMinutes(const DateTime& time);
int FirstDateMinutesYear();
int LastDateMinutesYear();
// "yyMMdd-HHmmss", the stamp of profile file names.
std::string FormatFileStamp(const DateTime& time);
std::optional<DateTime> ParseFileStamp(std::string_view text);

int DaysInMonth(int year, int month);

}  // namespace steplog
