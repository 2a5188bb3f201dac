/*
 * Translates window input into engine pushes and remembers what is held, so that releaseAll() can
 * undo it. SDL events enter through handle(), which decodes them and calls the same plain methods
 * a caller without SDL uses. Positions are scaled with the sizes from setGeometry(), which
 * therefore has to be called before the first event and after each resize. Two keys also drive
 * made-up fingers, one of which follows the mouse.
 */
#include "app/desktop/InputBridge.h"

// The browser build feeds the plain entry points from the page's events (app/web) and has no SDL.
#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

#include <algorithm>

namespace desktop {

using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

#ifndef __EMSCRIPTEN__
namespace {

// Letters, digits and function keys are mapped by their distance from the first of the run: SDLK_c
// is 2 past SDLK_a and gives KeyCode::A + 2. This needs the engine's codes to be consecutive in
// the same order. A key without a mapping gives None, which key() drops.
KeyCode keyCodeOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // the phone's back button
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// SDL counts the middle button before the right one, while the engine has right as 1 and middle as
// 2, so the numbers cannot just be shifted. The -1 for other buttons is turned away by the range
// check in mouseButton().
int mouseButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace
#endif

const char* InputBridge::helpText() {
    return "Input: the left mouse button is the first finger; a touch screen gives further fingers.\n"
           "  The right and middle buttons and the wheel reach the game as they are (a MouseDragOrbit\n"
           "  turns its view with the right button, pans with the middle one, zooms with the wheel).\n"
           "  Escape   the pause panel: resume, sound on or off, save and quit\n"
           "  hold 3   three fingers in the upper half of the screen (held about a second, it opens\n"
           "           the developer panel)\n"
           "  hold 2   a second finger opposite the mouse across the screen centre (move the mouse\n"
           "           to pinch or turn)\n"
           "  F12      write a screenshot to the current folder\n";
}

// Sizes are kept at 1 or more because toScreen() divides by the window size, and a window can
// report 0.
void InputBridge::setGeometry(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowW_ = std::max(windowWidth, 1);
    windowH_ = std::max(windowHeight, 1);
    drawableW_ = std::max(drawableWidth, 1);
    drawableH_ = std::max(drawableHeight, 1);
}

// Scales to pixels and flips y. With an 800x600 window and a 1600x1200 drawable, (100, 50) becomes
// (200, 1200 - 100) = (200, 1100).
Vector2 InputBridge::toScreen(float windowX, float windowY) const {
    const float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
    const float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
    return {windowX * sx, static_cast<float>(drawableH_) - windowY * sy};
}

// Reflects the mouse through the screen centre: in a 1600x1200 drawable, a mouse at (200, 1100)
// gives (1400, 100).
Vector2 InputBridge::mirrorPoint() const {
    return Vector2(static_cast<float>(drawableW_), static_cast<float>(drawableH_)) - mouse_;
}

void InputBridge::mouseMoved(float windowX, float windowY) {
    mouse_ = toScreen(windowX, windowY);
    engine::Input::pushMousePosition(mouse_);
    // The mirror finger's place depends on the mouse, so it has to move along while it is down.
    if (mirrorDown_) engine::Input::pushTouch(kMirrorFinger, TouchPhase::Moved, mirrorPoint());
}

void InputBridge::mouseButton(int button, bool down, float windowX, float windowY) {
    if (button < 0 || button >= engine::Input::kMouseButtonCount) return;
    // The position goes first, so the engine sees the press or release where it happened and not
    // at the last motion event.
    mouseMoved(windowX, windowY);
    if (down)
        mouseButtonsHeld_ |= 1u << button;
    else
        mouseButtonsHeld_ &= ~(1u << button);
    // The bit mask above exists for releaseAll(): with left and middle held it is 1 + 4 = 5.
    engine::Input::pushMouseButton(button, down);
}

void InputBridge::wheel(Vector2 delta) { engine::Input::pushScroll(delta); }

void InputBridge::finger(std::int64_t deviceFinger, TouchPhase phase, float x01, float y01) {
    // Touch positions are already fractions of the window, so only the drawable size counts: y01 =
    // 0.25 in a height of 1200 gives 900 from the bottom.
    const Vector2 p(x01 * static_cast<float>(drawableW_), (1.0f - y01) * static_cast<float>(drawableH_));
    auto it = touches_.find(deviceFinger);
    if (phase == TouchPhase::Began) {
        if (it != touches_.end()) return;  // already down
        // Takes the lowest id not in use: with 1 and 3 down, the new finger becomes 2. Starting at
        // 1 leaves 0 to the mouse.
        int id = kFirstTouchFinger;
        while (
            std::any_of(touches_.begin(), touches_.end(), [&](const auto& kv) { return kv.second.id == id; }))
            ++id;
        it = touches_.emplace(deviceFinger, TouchState{id, p}).first;
    } else if (it == touches_.end()) {
        return;  // a finger that went down before the window saw it
    }
    engine::Input::pushTouch(it->second.id, phase, p);
    // The entry goes only after the push has used its id; from then on the id is free for the next
    // finger. Otherwise the position is kept for releaseAll().
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
        touches_.erase(it);
    else
        it->second.position = p;
}

void InputBridge::key(KeyCode k, bool down) {
    if (k == KeyCode::None) return;
    // A gesture key moves its fingers and is still passed on as an ordinary key below.
    if (k == kThreeFingerKey) setThreeFingers(down);
    if (k == kMirrorKey) setMirrorFinger(down);
    keysHeld_[static_cast<int>(k)] = down;
    engine::Input::pushKey(k, down);
}

void InputBridge::setMirrorFinger(bool down) {
    // Acts only on a change, so releaseAll() can call this without knowing whether the finger is
    // down.
    if (down == mirrorDown_) return;
    mirrorDown_ = down;
    engine::Input::pushTouch(kMirrorFinger, down ? TouchPhase::Began : TouchPhase::Ended, mirrorPoint());
}

void InputBridge::setThreeFingers(bool down) {
    if (down == threeDown_) return;
    threeDown_ = down;
    const float w = static_cast<float>(drawableW_), h = static_cast<float>(drawableH_);
    for (int i = 0; i < 3; ++i) {
        // Spreads the fingers over 0.3, 0.5 and 0.7 of the width at three quarters of the height.
        // In 1000x800 that is x = 300, 500 and 700 at y = 600, in the upper half because y grows
        // upwards.
        const Vector2 p(w * (0.3f + 0.2f * static_cast<float>(i)), h * 0.75f);
        engine::Input::pushTouch(kThreeFingerBase + i, down ? TouchPhase::Began : TouchPhase::Ended, p);
    }
}

void InputBridge::releaseAll() {
    // These releases go straight to the engine and not through key(), so the gesture fingers are
    // still down afterwards and are lifted at the end. Keys already released stay in the map as
    // false and are skipped.
    for (auto& [k, held] : keysHeld_)
        if (held) engine::Input::pushKey(static_cast<KeyCode>(k), false);
    keysHeld_.clear();
    for (int b = 0; b < engine::Input::kMouseButtonCount; ++b)
        if (mouseButtonsHeld_ & (1u << b)) engine::Input::pushMouseButton(b, false);
    mouseButtonsHeld_ = 0;
    // Canceled, not Ended, at the last known position. Once the map is empty, finger() ignores
    // later events of these fingers until they go down again.
    for (const auto& [device, t] : touches_) engine::Input::pushTouch(t.id, TouchPhase::Canceled, t.position);
    touches_.clear();
    setThreeFingers(false);
    setMirrorFinger(false);
}

#ifndef __EMSCRIPTEN__
// Returns true for the input event types listed even when nothing is passed on, as for a repeated
// key or a mouse event made from a touch.
bool InputBridge::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Mouse events SDL makes up from touches would count the finger twice.
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                mouseMoved(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID)
                mouseButton(mouseButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                            static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            return true;
        case SDL_MOUSEWHEEL: {
            Vector2 d(e.wheel.preciseX, e.wheel.preciseY);
            // A flipped wheel reports its amounts with the opposite sign, so they are turned back.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
            wheel(d);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            finger(e.tfinger.fingerId, phase, e.tfinger.x, e.tfinger.y);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat sends further key-down events while a key is held; only the first press
            // reaches the engine.
            if (!e.key.repeat) key(keyCodeOf(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            return true;
        default:
            return false;
    }
}

#endif

}  // namespace desktop
