#include "app/desktop/FramePacer.h"

#include <thread>

namespace desktop {

FramePacer::FramePacer()
    : FramePacer([] { return Clock::now(); }, [](Clock::time_point t) { std::this_thread::sleep_until(t); }) {
}

FramePacer::FramePacer(Now now, SleepUntil sleepUntil)
    : now_(std::move(now)), sleepUntil_(std::move(sleepUntil)) {}

float FramePacer::nextFrame(int targetFrameRate) {
    Clock::time_point t = now_();
    if (!started_) {
        started_ = true;
        last_ = t;
        deadline_ = t;
        return 0.0f;
    }
    if (targetFrameRate > 0) {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / static_cast<double>(targetFrameRate)));
        Clock::time_point due = deadline_ + period;
        // More than a whole period late (a stall, a rate change): start the schedule from now.
        if (due + period < t) due = t;
        if (t < due) {
            sleepUntil_(due);
            t = now_();
        }
        deadline_ = due;
    } else {
        deadline_ = t;
    }
    const float dt = std::chrono::duration<float>(t - last_).count();
    last_ = t;
    return dt;
}

}  // namespace desktop
