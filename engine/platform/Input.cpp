/*
 * Gives static access to the input module of the current runtime. Queries read what the module
 * settled at the start of the frame, while the push functions only hand it events for a later one.
 * Nothing is stored here, so the answers change with the current runtime. The name tables at the
 * end turn phases and keys into text.
 */
#include "engine/platform/Input.h"

#include "engine/platform/InputModule.h"

#include <fmt/format.h>
#include <stdexcept>

namespace engine {
namespace {
// Looked up on each call and not cached, since a kept reference would go on pointing into one
// runtime after another became current.
InputModule& input() { return Runtime::current().module<InputModule>(); }
}  // namespace

int Input::touchCount() { return static_cast<int>(input().touches().size()); }

Touch Input::getTouch(int index) {
    const auto& t = input().touches();
    // With two touches the indices 0 and 1 pass; with none, every index throws, so callers check
    // touchCount first.
    if (index < 0 || static_cast<size_t>(index) >= t.size())
        throw std::out_of_range(
            fmt::format("[Input::getTouch] index {0} is out of range ({1} touches)", index, t.size()));
    // Returned as a copy, which stays valid after the next frame rebuilds the list.
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return input().touches(); }
bool Input::getMouseButton(int button) { return input().mouseButton(button); }
bool Input::getMouseButtonDown(int button) { return input().mouseButtonDown(button); }
bool Input::getMouseButtonUp(int button) { return input().mouseButtonUp(button); }
Vector2 Input::mousePosition() { return input().mousePosition(); }
Vector2 Input::mouseScrollDelta() { return input().scrollDelta(); }
bool Input::getKey(KeyCode key) { return input().key(key); }
bool Input::getKeyDown(KeyCode key) { return input().keyDown(key); }
bool Input::getKeyUp(KeyCode key) { return input().keyUp(key); }
bool Input::anyKey() { return input().anyKey(); }
bool Input::anyKeyDown() { return input().anyKeyDown(); }
// Asks for the press, not the held state, so keeping the button down counts as one back action.
bool Input::backPressed() { return input().keyDown(KeyCode::Escape); }
bool Input::simulateTouchesWithMouse() { return input().simulateTouchesWithMouse(); }
void Input::setSimulateTouchesWithMouse(bool on) { input().setSimulateTouchesWithMouse(on); }
void Input::pushTouch(int fingerId, TouchPhase phase, Vector2 position) {
    input().pushTouch(fingerId, phase, position);
}
void Input::pushMouseButton(int button, bool down) { input().pushMouseButton(button, down); }
void Input::pushMousePosition(Vector2 position) { input().pushMousePosition(position); }
void Input::pushScroll(Vector2 delta) { input().pushScroll(delta); }
void Input::pushKey(KeyCode key, bool down) { input().pushKey(key, down); }

const char* toString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    // Reached only by a value cast from outside the enumerators. The switch has no default, so
    // compilers can warn when a new phase is not handled.
    return "Began";
}

const char* toString(KeyCode key) {
    // Indexed by the enumerator's value, so the order must match KeyCode exactly: A is 16 there
    // and "A" is entry 16 here. A key added to the enum needs its name at the same position.
    static constexpr const char* kNames[kKeyCodeCount] = {
        "None",       "Escape",    "Space",      "Return",      "Backspace",
        "Tab",        "LeftShift", "RightShift", "LeftControl", "RightControl",
        "LeftAlt",    "RightAlt",  "UpArrow",    "DownArrow",   "LeftArrow",
        "RightArrow", "A",         "B",          "C",           "D",
        "E",          "F",         "G",          "H",           "I",
        "J",          "K",         "L",          "M",           "N",
        "O",          "P",         "Q",          "R",           "S",
        "T",          "U",         "V",          "W",           "X",
        "Y",          "Z",         "Alpha0",     "Alpha1",      "Alpha2",
        "Alpha3",     "Alpha4",    "Alpha5",     "Alpha6",      "Alpha7",
        "Alpha8",     "Alpha9",    "F1",         "F2",          "F3",
        "F4",         "F5",        "F6",         "F7",          "F8",
        "F9",         "F10",       "F11",        "F12"};
    const int k = static_cast<int>(key);
    // The range test keeps a cast value outside the enum from reading past the table.
    return k >= 0 && k < kKeyCodeCount ? kNames[k] : "None";
}

}  // namespace engine
