#pragma once
// Touches, mouse and keys of the current runtime. Positions are screen pixels with the origin at
// the bottom left and y up. Backends (desktop window, headless script, tests) push raw events at
// any time; they are applied at the start of the next frame, before the UI event system, so every
// "this frame" answer (getKeyDown, a touch's Began, ...) holds for exactly one frame.
// A press and a release pushed within one frame are both seen: the press this frame, the release
// the next.

#include "engine/math/Math.h"

#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    // Movement since the previous frame (zero in the Began frame).
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
    // 1 for a single tap, 2 for the second of a quick double tap, ...
    int tapCount = 1;
};

// clang-format off
enum class KeyCode {
    None, Escape, Space, Return, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12
};
// clang-format on
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::F12) + 1;

class Input {
public:
    // Mouse buttons 0 (left), 1 (right), 2 (middle) up to kMouseButtonCount - 1.
    static constexpr int kMouseButtonCount = 8;

    // --- Touches of this frame, in the order the fingers went down ---
    [[nodiscard]] static int touchCount();
    // Throws std::out_of_range for an index outside 0..touchCount() - 1.
    [[nodiscard]] static Touch getTouch(int index);
    // Valid until the next frame's input.
    [[nodiscard]] static const std::vector<Touch>& touches();

    // --- Mouse ---
    // Held / pressed this frame / released this frame. Throws std::out_of_range for a button
    // outside 0..kMouseButtonCount - 1.
    [[nodiscard]] static bool getMouseButton(int button);
    [[nodiscard]] static bool getMouseButtonDown(int button);
    [[nodiscard]] static bool getMouseButtonUp(int button);
    [[nodiscard]] static Vector2 mousePosition();
    // Scrolling of this frame (y: wheel, x: horizontal wheel).
    [[nodiscard]] static Vector2 mouseScrollDelta();

    // --- Keys ---
    [[nodiscard]] static bool getKey(KeyCode key);
    [[nodiscard]] static bool getKeyDown(KeyCode key);
    [[nodiscard]] static bool getKeyUp(KeyCode key);
    // Any key or mouse button held / pressed this frame.
    [[nodiscard]] static bool anyKey();
    [[nodiscard]] static bool anyKeyDown();
    // The back action: Escape pressed this frame (the phone's back button arrives as Escape).
    [[nodiscard]] static bool backPressed();

    // When on (the default), mouse button 0 also drives touch fingerId 0 as a finger would: Began
    // on press, Moved or Stationary while held, Ended on release. Turning it off while the button
    // is held cancels that touch.
    [[nodiscard]] static bool simulateTouchesWithMouse();
    static void setSimulateTouchesWithMouse(bool on);

    // --- Feeding, applied at the start of the next frame in the order pushed ---
    static void pushTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void pushMouseButton(int button, bool down);
    static void pushMousePosition(Vector2 position);
    static void pushScroll(Vector2 delta);
    static void pushKey(KeyCode key, bool down);
};

[[nodiscard]] const char* toString(TouchPhase phase);
[[nodiscard]] const char* toString(KeyCode key);

}  // namespace engine
