/*
 * Checks time helpers based on Unix seconds: the current timestamp, the minute and second parts of
 * a span, and the conversion to local clock time.
 */
#include "framework/core/Utils.h"

#include <gtest/gtest.h>

#include <ctime>

using Telvo::Utility::Utils;

// The clock may tick between the two readings, hence a range and not an exact value.
TEST(UtilsTest, TimestampCountsSecondsSince1970Utc) {
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t now = Utils::timestamp();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 2);
}

TEST(UtilsTest, SpanComponentsDropHoursAndDays) {
    const std::int64_t now = Utils::timestamp();
    // 90 minutes are 1 h 30 min, and the hour is dropped. A negative span truncates toward zero:
    // -90 s gives -1 minute, not -2.
    EXPECT_EQ(Utils::getMinutesFrom(now - 90 * 60), 30);
    EXPECT_EQ(Utils::getMinutesFrom(now - 3 * 86400 - 5 * 60), 5);
    EXPECT_EQ(Utils::getSecondsFrom(now - 125), 5);
    EXPECT_EQ(Utils::minutesComponent(3599), 59);
    EXPECT_EQ(Utils::secondsComponent(3599), 59);
    EXPECT_EQ(Utils::minutesComponent(-90), -1);
}

TEST(UtilsTest, UnixTimeStampToDateTimeGivesTheLocalClockReading) {
    const std::int64_t ts = 1700000000;  // 2023-11-14 22:13:20 UTC
    const auto t = static_cast<std::time_t>(ts);
    std::tm local{};
    // The expected values come from the C library's local time, so the test holds in any time
    // zone.
    localtime_r(&t, &local);
    const auto ymd = std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(Utils::UnixTimeStampToDateTime(ts)));
    EXPECT_EQ(static_cast<int>(ymd.year()), local.tm_year + 1900);
    EXPECT_EQ(static_cast<unsigned>(ymd.month()), static_cast<unsigned>(local.tm_mon + 1));
    EXPECT_EQ(static_cast<unsigned>(ymd.day()), static_cast<unsigned>(local.tm_mday));
    // Flooring to days leaves the seconds since midnight; a machine on UTC gets 22:13:20 = 80000.
    const auto sinceMidnight = Utils::UnixTimeStampToDateTime(ts) -
                               std::chrono::floor<std::chrono::days>(Utils::UnixTimeStampToDateTime(ts));
    EXPECT_EQ(sinceMidnight.count(), local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}
