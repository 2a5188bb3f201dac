#pragma once
// Scripted input for headless play: one finger that presses low on the screen, steers in a slow
// circle (the way a player drags the on-screen joystick), lifts for a moment and presses again.

namespace headless {

class Autoplay {
public:
    // Feeds the input of the frame that starts at `time` (seconds since the run began).
    void feed(double time);
    [[nodiscard]] int presses() const noexcept { return presses_; }

private:
    bool down_ = false;
    int presses_ = 0;
};

}  // namespace headless
