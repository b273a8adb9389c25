/*
 * Converts between civil date-times and a count of days or seconds from 0001-01-01, and reads and
 * writes the two text forms with two-digit years. Comparison and arithmetic pass through DayNumber
 * and TotalSeconds, and FromTotalSeconds brings a count back to a date. Parsing checks length and
 * separators first, then digits, then the century, and last IsValid, so an impossible date yields
 * nothing. The mutex guards the fixed time and an atomic holds the year window derived from Now;
 * SetNow changes the first and resets the second.
 */
#include "platform/base/DateTime.h"

#include <algorithm>

#include <atomic>

#include <ctime>
#include <mutex>

#include <fmt/format.h>

namespace steplog {
namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1970-01-01 (Howard Hinnant's civil calendar algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years start in March here, so the leap day comes last and month lengths need no leap case: 1
    // March gives doy 0 and 1 January gives 306.
    y -= m <= 2;
    // Rounds down for negative years too: year -1 belongs to era -1, which keeps yoe within
    // 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days counted so far, so that dividing by 365 cannot run into the next
    // year on the last day of a leap cycle.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// 719162, the shift that makes 0001-01-01 day 0 while the calendar helpers count from 1970.
const int64_t kDaysTo1970 = -DaysFromCivil(1, 1, 1);

std::mutex& NowMutex() {
    static std::mutex m;
    return m;
}
std::optional<DateTime>& FixedNow() {
    static std::optional<DateTime> fixed;
    return fixed;
}

// Takes digits only, with no sign or space. On failure value may hold a partial number, so callers
// must drop it.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The latest year a two-digit year can mean: 20 years after the present year. Taken from the
// clock once (and again whenever a fixed time is set), since every stored date is read through it.
std::atomic<int>& LatestTwoDigitYear() {
    static std::atomic<int> latest{0};
    return latest;
}

// With 2046 as the latest year, 46 gives 2046, while 47 first gives 2047, which is past the limit
// and becomes 1947. Zero in the atomic means not yet worked out.
int FullYear(int twoDigits) {
    int latest = LatestTwoDigitYear().load(std::memory_order_relaxed);
    if (latest == 0) {
        latest = DateTime::Now().year + 20;
        LatestTwoDigitYear().store(latest, std::memory_order_relaxed);
    }
    int year = latest - latest % 100 + twoDigits;
    return year > latest ? year - 100 : year;
}

}  // namespace

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

int64_t DateTime::DayNumber() const {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
}

int64_t DateTime::TotalSeconds() const {
    return DayNumber() * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromTotalSeconds(int64_t seconds) {
    // Rounds down, so rest stays within 0..86399: -1 second is day -1 with rest 86399, which is
    // 23:59:59 of the day before.
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t rest = seconds - days * 86400;
    DateTime t;
    CivilFromDays(days - kDaysTo1970, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

int DateTime::DayOfWeek() const {
    int64_t days = DayNumber() - kDaysTo1970;  // 1970-01-01 was a Thursday
    // The remainder can be negative before 1970, hence the added 7: day -1 gives (-1 + 7 + 4) % 7
    // = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

bool DateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
           second >= 0 && second < 60;
}

DateTime DateTime::Now() {
    {
        std::lock_guard lock(NowMutex());
        if (FixedNow()) return *FixedNow();
    }
    return FromUnixLocal(static_cast<int64_t>(std::time(nullptr)));
}

void DateTime::SetNow(std::optional<DateTime> fixed) {
    {
        std::lock_guard lock(NowMutex());
        FixedNow() = fixed;
    }
    // Without this reset, two-digit years would still be read in the window of the earlier time.
    LatestTwoDigitYear().store(0, std::memory_order_relaxed);
}

DateTime DateTime::FromUnixLocal(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string FormatDateMinutes(const DateTime& t) {
    // The double remainder keeps the year at two digits even when it is negative: -1 gives 99.
    return fmt::format("{:02}.{:02}.{:02} {:02}:{:02}", t.day, t.month, ((t.year % 100) + 100) % 100, t.hour,
                       t.minute);
}

std::optional<DateTime> ParseDateMinutes(std::string_view text) {
    DateTime t;
    int yy = 0;
    if (text.size() != 14 || text[2] != '.' || text[5] != '.' || text[8] != ' ' || text[11] != ':') return {};
    if (!ReadDigits(text, 0, 2, t.day) || !ReadDigits(text, 3, 2, t.month) || !ReadDigits(text, 6, 2, yy) ||
        !ReadDigits(text, 9, 2, t.hour) || !ReadDigits(text, 12, 2, t.minute))
        return {};
    t.year = FullYear(yy);
    if (!t.IsValid()) return {};
    return t;
}

// In 2026 the year 1950 is written as 50 and reads back as 1950, but 1946 is written as 46 and
// reads back as 2046, so it does not fit.
bool FitsDateMinutes(const DateTime& t) {
    if (!t.IsValid()) return false;
    std::optional<DateTime> back = ParseDateMinutes(FormatDateMinutes(t));
    return back && *back == t.TruncatedToMinute();
}

int LastDateMinutesYear() {
    // Goes through FullYear instead of reading the atomic, which may still be zero.
    int last = FullYear(0);
    for (int yy = 1; yy < 100; ++yy) last = std::max(last, FullYear(yy));
    return last;
}

int FirstDateMinutesYear() {
    return LastDateMinutesYear() - 99;
}

std::string FormatFileStamp(const DateTime& t) {
    return fmt::format("{:02}{:02}{:02}-{:02}{:02}{:02}", ((t.year % 100) + 100) % 100, t.month, t.day,
                       t.hour, t.minute, t.second);
}

// File stamps name the order of generations, so their two-digit years are read in one fixed
// century, 1970 to 2069, whatever the clock of the run that reads them says: a clock set to 1970
// by a dead battery must not make one run read "700101" as 2070 and the next as 1970.
std::optional<DateTime> ParseFileStamp(std::string_view text) {
    DateTime t;
    int yy = 0;
    if (text.size() != 13 || text[6] != '-') return {};
    if (!ReadDigits(text, 0, 2, yy) || !ReadDigits(text, 2, 2, t.month) || !ReadDigits(text, 4, 2, t.day) ||
        !ReadDigits(text, 7, 2, t.hour) || !ReadDigits(text, 9, 2, t.minute) ||
        !ReadDigits(text, 11, 2, t.second))
        return {};
    t.year = yy < 70 ? 2000 + yy : 1900 + yy;
    if (!t.IsValid()) return {};
    return t;
}

}  // namespace steplog
