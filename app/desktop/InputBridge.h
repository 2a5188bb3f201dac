#pragma once
// Turns the window's input into the engine's input feed (engine::Input push calls): the mouse
// (which the engine also reads as the first finger), touch-screen fingers as further fingers,
// keys, the wheel, and keys that stand in for gestures a mouse cannot make. Positions become
// drawable pixels with the origin at the bottom left.
//
// handle() reads SDL events; the other entry points take plain values, so that everything but
// the SDL decoding works without a window.

#include "engine/math/Math.h"
#include "engine/platform/Input.h"

#include <cstdint>
#include <map>

union SDL_Event;

namespace desktop {

class InputBridge {
public:
    // Finger ids: 0 is the mouse's (the engine's own), touch-screen fingers get 1.. (lowest free
    // first), the gesture keys use ids from 100 up.
    static constexpr int kFirstTouchFinger = 1;
    static constexpr int kMirrorFinger = 100;
    static constexpr int kThreeFingerBase = 101;
    // Held: three fingers in the upper half of the screen.
    static constexpr engine::KeyCode kThreeFingerKey = engine::KeyCode::Alpha3;
    // Held: a second finger opposite the mouse across the screen centre.
    static constexpr engine::KeyCode kMirrorKey = engine::KeyCode::Alpha2;

    // What --help says about the input.
    static const char* helpText();

    // The window size in screen coordinates and the drawable size in pixels.
    void setGeometry(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Feeds one SDL event; returns true when it was an input event.
    bool handle(const SDL_Event& event);

    // Window positions are screen coordinates from the top left.
    void mouseMoved(float windowX, float windowY);
    // `button`: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
    void mouseButton(int button, bool down, float windowX, float windowY);
    void wheel(engine::Vector2 delta);
    // A touch-screen finger by the device's id, at a position normalised to the window (0..1 from
    // the top left). Phases: Began, Moved, Ended or Canceled.
    void finger(std::int64_t deviceFinger, engine::TouchPhase phase, float x01, float y01);
    void key(engine::KeyCode key, bool down);
    // Lifts every key, button and finger held (the window lost the focus: the releases would go
    // to another window).
    void releaseAll();

    // A window position (screen coordinates, origin top left) in engine pixels.
    [[nodiscard]] engine::Vector2 toScreen(float windowX, float windowY) const;

private:
    void setMirrorFinger(bool down);
    void setThreeFingers(bool down);
    [[nodiscard]] engine::Vector2 mirrorPoint() const;

    struct TouchState {
        int id;
        engine::Vector2 position;
    };
    int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
    engine::Vector2 mouse_{0, 0};
    std::map<std::int64_t, TouchState> touches_;  // by device finger
    std::map<int, bool> keysHeld_;                // by engine key code
    unsigned mouseButtonsHeld_ = 0;
    bool mirrorDown_ = false;
    bool threeDown_ = false;
};

}  // namespace desktop
