/*
 * Turns the run time into touch events for touch 0, at most one event per frame. Time is folded
 * into a nine-second cycle, down for eight and up for one. down_ remembers the state left by the
 * last frame, so Began and Ended go out once per change and Moved fills the frames between.
 */
#include "app/headless/Autoplay.h"

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

#include <cmath>

namespace headless {

namespace {
constexpr double kHoldSeconds = 8.0;  // steering before the finger lifts
constexpr double kLiftSeconds = 1.0;  // off the screen between two drags
constexpr double kTurnSeconds = 6.0;  // one full circle of the steering direction
}  // namespace

void Autoplay::feed(double time) {
    const double cycle = std::fmod(time, kHoldSeconds + kLiftSeconds);
    const bool wantDown = cycle < kHoldSeconds;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const engine::Vector2 press(w * 0.5f, h * 0.25f);
    if (wantDown && !down_) {
        engine::Input::pushTouch(0, engine::TouchPhase::Began, press);
        down_ = true;
        ++presses_;
        return;
    }
    if (!wantDown && down_) {
        engine::Input::pushTouch(0, engine::TouchPhase::Ended, press);
        down_ = false;
        return;
    }
    if (down_) {
        // The angle follows the total time, not the cycle: after the press at 9 s it is about 3
        // pi, so that drag first goes left.
        const double angle = 2.0 * 3.14159265358979 * time / kTurnSeconds;
        const float radius = w * 0.15f;
        const engine::Vector2 at(press.x + radius * static_cast<float>(std::cos(angle)),
                                 press.y + radius * static_cast<float>(std::sin(angle)));
        engine::Input::pushTouch(0, engine::TouchPhase::Moved, at);
    }
}

}  // namespace headless
