// Calendar date and time as 100 ns ticks since 0001-01-01 00:00:00 (proleptic Gregorian), the
// form the earlier profiles stored record dates in.
#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace Kestrel::Engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = TicksPerSecond * 86'400;
    // 9999-12-31 23:59:59.9999999
    static constexpr int64_t MaxTicks = 3'652'059 * TicksPerDay - 1;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    // The local wall clock, kind Local.
    static DateTime Now();
    // The raw 64-bit form: low 62 bits ticks, top 2 bits kind. Kind bits 3 mark a local time in
    // the repeated hour when daylight saving ends and read as Local. Throws std::invalid_argument
    // when the ticks lie beyond MaxTicks.
    static DateTime FromBinary(int64_t raw);
    // Throws std::invalid_argument for fields out of range.
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);

    int Year() const;
    int Month() const;   // 1..12
    int Day() const;     // 1..31
    int Hour() const;    // 0..23
    int Minute() const;  // 0..59
    int Second() const;  // 0..59
    int DayOfWeek() const;  // 0 = Sunday

    // Short date, a space, long time ("%x %X") in the environment's locale (LC_TIME), falling back
    // to the "C" locale when the environment names none that exists. The wall-clock fields are
    // shown as stored, whatever the kind: no time-zone conversion. Never throws.
    std::string ToLocalText() const;
    // The same in a given locale.
    std::string ToLocalText(const std::locale& locale) const;

    constexpr bool operator==(const DateTime&) const = default;
};

}  // namespace Kestrel::Engine
