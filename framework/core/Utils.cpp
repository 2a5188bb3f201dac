#include "framework/core/Utils.h"

#include <ctime>

namespace Telvo::Utility {

std::int64_t Utils::timestamp() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::chrono::local_seconds Utils::UnixTimeStampToDateTime(std::int64_t unixTimeStamp) {
    const auto t = static_cast<std::time_t>(unixTimeStamp);
    std::tm local{};
    localtime_r(&t, &local);
    return std::chrono::local_seconds(std::chrono::seconds(unixTimeStamp + local.tm_gmtoff));
}

// Both ends of the span are the same clock's readings, so the span is the real elapsed time
// whatever the device's time zone (and across daylight-saving changes).
int Utils::getMinutesFrom(std::int64_t timestamp) { return minutesComponent(Utils::timestamp() - timestamp); }
int Utils::getSecondsFrom(std::int64_t timestamp) { return secondsComponent(Utils::timestamp() - timestamp); }

int Utils::minutesComponent(std::int64_t elapsedSeconds) noexcept {
    return static_cast<int>((elapsedSeconds / 60) % 60);
}
int Utils::secondsComponent(std::int64_t elapsedSeconds) noexcept {
    return static_cast<int>(elapsedSeconds % 60);
}

}  // namespace Telvo::Utility
