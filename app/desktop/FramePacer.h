#pragma once
// Real-time frame pacing of the desktop loop: measures the time between frames and, when a target
// frame rate is set, waits so that frames start no closer together than 1 / rate seconds. Vertical
// sync (when the driver honours it) paces the swap on top of this; the slower of the two wins.

#include <chrono>
#include <functional>

namespace desktop {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using SleepUntil = std::function<void(Clock::time_point)>;

    // The real clock and std::this_thread::sleep_until.
    FramePacer();
    // An injected clock (tests).
    FramePacer(Now now, SleepUntil sleepUntil);

    // Waits for the next frame slot of `targetFrameRate` (<= 0: no wait) and returns the seconds
    // since the previous call (0 on the first call). A frame that ran late moves the schedule on
    // instead of making the following frames catch up in a burst.
    float nextFrame(int targetFrameRate);

private:
    Now now_;
    SleepUntil sleepUntil_;
    Clock::time_point last_{};
    Clock::time_point deadline_{};
    bool started_ = false;
};

}  // namespace desktop
