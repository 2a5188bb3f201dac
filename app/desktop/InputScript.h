#pragma once
// Scripted mouse input for recordings and tests: events sent through the window's own event
// queue at given frames, so that they take the same path as a person's. One event a line:
//
//   # frame  event                     (positions: window pixels from the top left)
//   10 move 270 480
//   10 press right 270 480             (left, right or middle)
//   14 release right 330 480
//   20 wheel 1                         (notches; a second number scrolls sideways)
//   30 key escape                      (pressed and released: escape, space, return or f12)
//
// Blank lines and lines starting with '#' are skipped.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace desktop {

class InputScript {
public:
    enum class Kind { Move, Press, Release, Wheel, Key };
    struct Event {
        long long frame = 0;
        Kind kind = Kind::Move;
        int button = 0;      // 0 left, 1 right, 2 middle
        float x = 0, y = 0;  // position, or for the wheel: notches sideways (x) and up (y)
        int key = 0;         // Key: the SDL key code
    };

    // Throws std::runtime_error naming the source and the line at fault.
    [[nodiscard]] static InputScript parse(const std::string& text, const std::string& sourceName);
    [[nodiscard]] static InputScript load(const std::filesystem::path& file);

    [[nodiscard]] const std::vector<Event>& events() const noexcept { return events_; }
    [[nodiscard]] bool empty() const noexcept { return events_.empty(); }

    // Sends the events of `frame` to the window with this id, in script order.
    void pushDue(unsigned int windowId, long long frame) const;

private:
    std::vector<Event> events_;  // in script order
};

}  // namespace desktop
