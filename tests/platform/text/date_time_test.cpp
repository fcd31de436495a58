#include "platform/text/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace Kestrel::Engine {
namespace {

// 2020-01-31 18:05:00 as ticks, from an independent count: 737454 days from 0001-01-01.
constexpr int64_t kTicks2020 = (737'454LL * 86'400 + 18 * 3600 + 5 * 60) * 10'000'000;

TEST(DateTime, CivilFieldsOfKnownTicks) {
    const DateTime d{kTicks2020, DateTimeKind::Utc};
    EXPECT_EQ(d.Year(), 2020);
    EXPECT_EQ(d.Month(), 1);
    EXPECT_EQ(d.Day(), 31);
    EXPECT_EQ(d.Hour(), 18);
    EXPECT_EQ(d.Minute(), 5);
    EXPECT_EQ(d.Second(), 0);
    EXPECT_EQ(d.DayOfWeek(), 5);  // a Friday
    EXPECT_EQ(DateTime::FromCivil(2020, 1, 31, 18, 5, 0).ticks, kTicks2020);

    const DateTime first{0};
    EXPECT_EQ(first.Year(), 1);
    EXPECT_EQ(first.Month(), 1);
    EXPECT_EQ(first.Day(), 1);
    EXPECT_EQ(first.DayOfWeek(), 1);  // a Monday

    const DateTime last{DateTime::MaxTicks};
    EXPECT_EQ(last.Year(), 9999);
    EXPECT_EQ(last.Month(), 12);
    EXPECT_EQ(last.Day(), 31);
    EXPECT_EQ(last.Hour(), 23);
    EXPECT_EQ(last.Minute(), 59);
    EXPECT_EQ(last.Second(), 59);

    const DateTime leap = DateTime::FromCivil(2000, 2, 29, 12);
    EXPECT_EQ(DateTime{leap.ticks + DateTime::TicksPerDay}.Month(), 3);
    EXPECT_THROW(DateTime::FromCivil(1900, 2, 29), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(2021, 13, 1), std::invalid_argument);
}

TEST(DateTime, FromBinarySplitsTicksAndKind) {
    struct Case {
        uint64_t raw;
        int64_t ticks;
        DateTimeKind kind;
    };
    const uint64_t t = static_cast<uint64_t>(kTicks2020);
    const Case cases[] = {
        {t, kTicks2020, DateTimeKind::Unspecified},
        {t | 1ULL << 62, kTicks2020, DateTimeKind::Utc},
        {t | 2ULL << 62, kTicks2020, DateTimeKind::Local},
        // Local in the repeated hour at the end of daylight saving.
        {t | 3ULL << 62, kTicks2020, DateTimeKind::Local},
        {static_cast<uint64_t>(DateTime::MaxTicks), DateTime::MaxTicks, DateTimeKind::Unspecified},
    };
    for (const Case& c : cases) {
        const DateTime d = DateTime::FromBinary(static_cast<int64_t>(c.raw));
        EXPECT_EQ(d.ticks, c.ticks);
        EXPECT_EQ(d.kind, c.kind);
    }
    EXPECT_THROW(DateTime::FromBinary(DateTime::MaxTicks + 1), std::invalid_argument);
    EXPECT_THROW(DateTime::FromBinary(static_cast<int64_t>(((1ULL << 62) - 1) | (2ULL << 62))), std::invalid_argument);
}

TEST(DateTime, LocalTextShowsTheStoredWallClock) {
    // "C" locale: %x is mm/dd/yy, %X is HH:MM:SS. Every kind shows the same fields.
    for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local})
        EXPECT_EQ((DateTime{kTicks2020, kind}.ToLocalText(std::locale::classic())), "01/31/20 18:05:00");
    EXPECT_EQ(DateTime{DateTime::MaxTicks}.ToLocalText(std::locale::classic()), "12/31/99 23:59:59");
}

// Sets LC_ALL for one test and puts the old value back.
class ScopedLcAll {
public:
    explicit ScopedLcAll(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) saved_ = old, had_ = true;
        setenv("LC_ALL", value, 1);
    }
    ~ScopedLcAll() {
        if (had_) setenv("LC_ALL", saved_.c_str(), 1);
        else unsetenv("LC_ALL");
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(DateTime, LocalTextFallsBackToCWhenTheEnvironmentLocaleIsMissing) {
    const DateTime d{kTicks2020, DateTimeKind::Local};
    {
        ScopedLcAll env("C");
        EXPECT_EQ(d.ToLocalText(), "01/31/20 18:05:00");
    }
    {
        ScopedLcAll env("xx_NOWHERE.bogus");
        EXPECT_EQ(d.ToLocalText(), "01/31/20 18:05:00");
    }
}

TEST(DateTime, LocalTextFollowsTheEnvironmentLocale) {
    try {
        std::locale probe("de_DE.UTF-8");
    } catch (...) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    ScopedLcAll env("de_DE.UTF-8");
    EXPECT_EQ((DateTime{kTicks2020, DateTimeKind::Local}.ToLocalText()), "31.01.2020 18:05:00");
}

TEST(DateTime, NowIsTheLocalWallClock) {
    // The same clock as Now(): time() reads a coarse clock that can lag it by a tick across a
    // second's turn, so that neither reading would match.
    const std::time_t before = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const DateTime now = DateTime::Now();
    const std::time_t after = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    EXPECT_EQ(now.kind, DateTimeKind::Local);
    std::tm a{}, b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    // The fields match the local clock read just before or just after.
    const auto matches = [&](const std::tm& t) {
        return now.Year() == t.tm_year + 1900 && now.Month() == t.tm_mon + 1 && now.Day() == t.tm_mday &&
               now.Hour() == t.tm_hour && now.Minute() == t.tm_min && now.Second() == t.tm_sec;
    };
    EXPECT_TRUE(matches(a) || matches(b));
}

}  // namespace
}  // namespace Kestrel::Engine
