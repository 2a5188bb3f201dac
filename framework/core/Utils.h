#pragma once
// Time-stamp arithmetic in whole seconds since 1 January 1970.

#include <chrono>
#include <cstdint>

namespace Telvo::Utility {

class Utils {
public:
    // Seconds from 1970-01-01 00:00:00 UTC to now, truncated.
    [[nodiscard]] static std::int64_t timestamp();
    // The local date and time of the moment `unixTimeStamp` seconds after 1970-01-01 00:00:00 UTC,
    // as the device's clock showed it.
    [[nodiscard]] static std::chrono::local_seconds UnixTimeStampToDateTime(std::int64_t unixTimeStamp);
    // The minutes component (0..59; hours and days dropped) of the time elapsed since `timestamp`.
    [[nodiscard]] static int getMinutesFrom(std::int64_t timestamp);
    // The seconds component (0..59) of the time elapsed since `timestamp`.
    [[nodiscard]] static int getSecondsFrom(std::int64_t timestamp);

    // The same components of a span of `elapsedSeconds` (negative spans give negative components).
    [[nodiscard]] static int minutesComponent(std::int64_t elapsedSeconds) noexcept;
    [[nodiscard]] static int secondsComponent(std::int64_t elapsedSeconds) noexcept;
};

}  // namespace Telvo::Utility
