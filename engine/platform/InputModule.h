#pragma once
// The input state of one runtime behind the Input facade. Pushed events wait in a queue and are
// applied in onInput at the start of the next frame. An event that would undo a change made earlier
// in the same frame (a release after a press, a finger's Ended after its Began, a new Began after an
// Ended) is carried over to the next frame together with every later event of the same key, button
// or finger, so that each change stays visible for one whole frame and the order is kept.

#include "engine/core/Runtime.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputRecording.h"

#include <functional>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace engine {

class InputModule : public RuntimeModule {
public:
    // A Began within this many seconds of the same finger's last Ended, and near it, counts as a
    // further tap.
    static constexpr double kMultiTapSeconds = 0.5;
    // The tap distance in inches (converted with Screen::dpi, 40 pixels when the dpi is unknown).
    static constexpr float kMultiTapInches = 0.25f;
    // The finger the mouse drives when touches are simulated.
    static constexpr int kMouseFingerId = 0;

    void onInput() override;
    // Before the UI event system, which reads what this frame's input is.
    [[nodiscard]] int order() const override { return -100; }

    [[nodiscard]] const std::vector<Touch>& touches() const noexcept { return touches_; }
    [[nodiscard]] bool mouseButton(int button) const;
    [[nodiscard]] bool mouseButtonDown(int button) const;
    [[nodiscard]] bool mouseButtonUp(int button) const;
    [[nodiscard]] Vector2 mousePosition() const noexcept { return mousePosition_; }
    [[nodiscard]] Vector2 scrollDelta() const noexcept { return scroll_; }
    [[nodiscard]] bool key(KeyCode key) const;
    [[nodiscard]] bool keyDown(KeyCode key) const;
    [[nodiscard]] bool keyUp(KeyCode key) const;
    [[nodiscard]] bool anyKey() const;
    [[nodiscard]] bool anyKeyDown() const;
    [[nodiscard]] bool simulateTouchesWithMouse() const noexcept { return simulate_; }
    void setSimulateTouchesWithMouse(bool on);

    void pushTouch(int fingerId, TouchPhase phase, Vector2 position);
    void pushMouseButton(int button, bool down);
    void pushMousePosition(Vector2 position);
    void pushScroll(Vector2 delta);
    void pushKey(KeyCode key, bool down);
    // Told of every pushed event (recordings); empty: nobody.
    void setObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }
    // Events waiting for a later frame (pushed or carried over).
    [[nodiscard]] size_t pendingEventCount() const noexcept { return pending_.size() + carried_.size(); }

private:
    enum class Kind { Touch, MouseButton, MousePosition, Scroll, Key, EndMouseFinger };
    struct Event {
        Kind kind;
        int id = 0;  // finger, button or key
        TouchPhase phase = TouchPhase::Began;
        bool down = false;
        Vector2 position{0, 0};
    };
    struct Finger {
        int id = 0;
        Vector2 position{0, 0};
        Vector2 previous{0, 0};
        TouchPhase phase = TouchPhase::Began;
        int tapCount = 1;
    };
    struct Button {
        bool held = false, down = false, up = false;
    };
    struct LastTap {
        double time = 0;
        Vector2 position{0, 0};
        int count = 0;
    };
    using Stream = std::pair<int, int>;  // (kind, id)

    [[nodiscard]] std::vector<Stream> streamsOf(const Event& e) const;
    [[nodiscard]] bool canApply(const Event& e) const;
    [[nodiscard]] bool canApplyTouch(int id, TouchPhase phase) const;
    void apply(const Event& e);
    void applyTouch(int id, TouchPhase phase, Vector2 position);
    [[nodiscard]] Finger* finger(int id);
    [[nodiscard]] const Finger* finger(int id) const;
    [[nodiscard]] static bool endedPhase(TouchPhase p) noexcept {
        return p == TouchPhase::Ended || p == TouchPhase::Canceled;
    }

    void notify(InputEvent::Kind kind, int id, TouchPhase phase, bool down, Vector2 position) const;

    std::function<void(const InputEvent&)> observer_;
    std::vector<Event> pending_;
    std::vector<Event> carried_;
    std::vector<Finger> fingers_;  // in the order they went down
    std::vector<Touch> touches_;
    std::map<int, LastTap> lastTaps_;
    std::array<Button, Input::kMouseButtonCount> buttons_{};
    std::array<Button, kKeyCodeCount> keys_{};
    Vector2 mousePosition_{0, 0};
    Vector2 scroll_{0, 0};
    bool simulate_ = true;
    bool mouseFingerActive_ = false;  // finger kMouseFingerId is the mouse's
};

}  // namespace engine
