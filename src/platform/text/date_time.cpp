/*
 * Turns 100 ns tick counts into calendar fields and back by way of a whole-day number. Two inverse
 * day conversions count from 1970, and kDaysTo1970 shifts between that count and the ticks' own
 * start in year 1. Nothing is cached, so each accessor works its field out from the ticks again.
 * The text form gathers the fields into a std::tm and leaves their order and wording to a locale.
 */
#include "platform/text/date_time.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace Kestrel::Engine {
namespace {

// Days between 0001-01-01 and 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t kDaysTo1970 = 719'162;

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is first lowered by 399 to reach the
    // right 400-year era: -1 gives -400 / 400 = -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. For 1 January the month index is 10 and (153 * 10 + 2)
    // / 5 = 306 days come before it.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int year, month, day;
};

constexpr Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term counts only on the era's final
    // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index with March as 0: day 306 gives 1532 / 153 = 10, hence d = 1 and m = 1, and the
    // return adds the year back for January.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

static_assert(DaysFromCivil(1, 1, 1) == -kDaysTo1970);
static_assert(DaysFromCivil(10000, 1, 1) + kDaysTo1970 == 3'652'059);

// Needs ticks of 0 or more: division truncates towards zero, so -1 would count as day 0 instead of
// the day before.
Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / DateTime::TicksPerDay - kDaysTo1970); }
int64_t SecondOfDay(int64_t ticks) { return ticks % DateTime::TicksPerDay / DateTime::TicksPerSecond; }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

DateTime DateTime::Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Sub-second part from the clock itself; to_time_t may round or truncate.
    auto sinceSecond = duration_cast<nanoseconds>(now - system_clock::from_time_t(t)).count();
    // If t was rounded up it lies after now; the negative remainder becomes 0, so the fraction
    // never takes anything from the seconds.
    if (sinceSecond < 0) sinceSecond = 0;
    const int64_t days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                       static_cast<unsigned>(local.tm_mday)) + kDaysTo1970;
    // tm_sec can be 60 on a leap second; fold it into 59 so the fields stay valid.
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    int64_t ticks = days * TicksPerDay + (int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + sec) * TicksPerSecond +
                    (sinceSecond % 1'000'000'000) / 100;
    return {ticks, DateTimeKind::Local};
}

DateTime DateTime::FromBinary(int64_t raw) {
    const uint64_t bits = static_cast<uint64_t>(raw);
    // The mask clears the sign bit too, so ticks cannot be negative and only the upper bound needs
    // a test.
    const int64_t ticks = static_cast<int64_t>(bits & ((uint64_t(1) << 62) - 1));
    const unsigned kindBits = static_cast<unsigned>(bits >> 62);
    if (ticks > MaxTicks)
        throw std::invalid_argument("DateTime::FromBinary: ticks " + std::to_string(ticks) +
                                    " lie beyond 9999-12-31 23:59:59.9999999");
    const DateTimeKind kind = kindBits == 0 ? DateTimeKind::Unspecified
                            : kindBits == 1 ? DateTimeKind::Utc
                                            : DateTimeKind::Local;  // 2, or 3: local in the repeated DST hour
    return {ticks, kind};
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    // The month is tested before DaysInMonth uses it as a table index; || stops at the first
    // failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw std::invalid_argument("DateTime::FromCivil: field out of range");
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    return {days * TicksPerDay + (int64_t(hour) * 3600 + minute * 60 + second) * TicksPerSecond, kind};
}

int DateTime::Year() const { return CivilOf(ticks).year; }
int DateTime::Month() const { return CivilOf(ticks).month; }
int DateTime::Day() const { return CivilOf(ticks).day; }
int DateTime::Hour() const { return static_cast<int>(SecondOfDay(ticks) / 3600); }
int DateTime::Minute() const { return static_cast<int>(SecondOfDay(ticks) / 60 % 60); }
int DateTime::Second() const { return static_cast<int>(SecondOfDay(ticks) % 60); }
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks / TicksPerDay + 1) % 7); }

std::string DateTime::ToLocalText(const std::locale& locale) const {
    try {
        // Values outside the calendar only come from hand-built structs; show them clamped.
        const DateTime d{ticks < 0 ? 0 : (ticks > MaxTicks ? MaxTicks : ticks), kind};
        const Civil c = CivilOf(d.ticks);
        std::tm tm{};
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = d.Hour();
        tm.tm_min = d.Minute();
        tm.tm_sec = d.Second();
        tm.tm_wday = d.DayOfWeek();
        // Counted from 0, as std::tm wants: 1 March 2024 gives 31 + 29 = 60. No mktime call fills
        // in this field or the weekday.
        tm.tm_yday = static_cast<int>(DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) -
                                      DaysFromCivil(c.year, 1, 1));
        tm.tm_isdst = -1;
        std::ostringstream out;
        out.imbue(locale);
        out << std::put_time(&tm, "%x %X");
        return out.str();
    } catch (...) {
        return {};
    }
}

std::string DateTime::ToLocalText() const {
    // Set first, so that a throw from the named locale below leaves "C" in place.
    std::locale locale = std::locale::classic();
    try {
        locale = std::locale("");
    } catch (...) {
        // The environment names a locale that is not installed: keep "C".
    }
    return ToLocalText(locale);
}

}  // namespace Kestrel::Engine
