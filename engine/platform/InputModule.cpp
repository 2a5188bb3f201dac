/*
 * Turns raw events into input that stays fixed for a frame. The push functions queue an event and
 * tell the observer; onInput, run once per frame, clears last frame's edges, applies the queue in
 * order and rebuilds the touch list. An event that would hide an earlier one of the same frame is
 * carried over, together with everything later that depends on its order. canApply makes that
 * decision and apply trusts it, so the two must change together. The mouse can drive a finger of
 * its own, which ties its events to that finger's.
 */
#include "engine/platform/InputModule.h"

#include "engine/platform/Screen.h"

#include <fmt/format.h>
#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {

void checkButton(const char* method, int button) {
    // Valid buttons are 0 to 7. The queries and pushMouseButton call this before the number is
    // used as an index.
    if (button < 0 || button >= Input::kMouseButtonCount)
        throw std::out_of_range(fmt::format("[Input::{0}] mouse button {1} does not exist (0..{2})", method,
                                            button, Input::kMouseButtonCount - 1));
}

// Hands back the checked index, so a lookup in keys_ cannot be written without the range test.
int keyIndex(const char* method, KeyCode key) {
    const int k = static_cast<int>(key);
    if (k < 0 || k >= kKeyCodeCount)
        throw std::out_of_range(fmt::format("[Input::{0}] key code {1} does not exist", method, k));
    return k;
}

}  // namespace

// --- queries ---

bool InputModule::mouseButton(int button) const {
    checkButton("getMouseButton", button);
    return buttons_[static_cast<size_t>(button)].held;
}
bool InputModule::mouseButtonDown(int button) const {
    checkButton("getMouseButtonDown", button);
    return buttons_[static_cast<size_t>(button)].down;
}
bool InputModule::mouseButtonUp(int button) const {
    checkButton("getMouseButtonUp", button);
    return buttons_[static_cast<size_t>(button)].up;
}
bool InputModule::key(KeyCode k) const { return keys_[static_cast<size_t>(keyIndex("getKey", k))].held; }
bool InputModule::keyDown(KeyCode k) const {
    return keys_[static_cast<size_t>(keyIndex("getKeyDown", k))].down;
}
bool InputModule::keyUp(KeyCode k) const { return keys_[static_cast<size_t>(keyIndex("getKeyUp", k))].up; }

bool InputModule::anyKey() const {
    auto held = [](const Button& b) { return b.held; };
    return std::any_of(keys_.begin(), keys_.end(), held) ||
           std::any_of(buttons_.begin(), buttons_.end(), held);
}
bool InputModule::anyKeyDown() const {
    auto down = [](const Button& b) { return b.down; };
    return std::any_of(keys_.begin(), keys_.end(), down) ||
           std::any_of(buttons_.begin(), buttons_.end(), down);
}

void InputModule::setSimulateTouchesWithMouse(bool on) {
    // The flag changes at once but the finger's end is queued. A press still waiting in the queue
    // therefore starts no touch, because apply reads the flag when the press is applied.
    simulate_ = on;
    if (!on) pending_.push_back({Kind::EndMouseFinger});
}

// --- feeding ---

void InputModule::notify(InputEvent::Kind kind, int id, TouchPhase phase, bool down, Vector2 position) const {
    // The observer hears of an event when it is pushed, with that moment's frame count, even if
    // the event is applied or carried over later.
    if (!observer_) return;
    InputEvent e;
    e.kind = kind;
    e.frame = Runtime::current().timeState().frameCount;
    e.id = id;
    e.phase = phase;
    e.down = down;
    e.position = position;
    observer_(e);
}

void InputModule::pushTouch(int fingerId, TouchPhase phase, Vector2 position) {
    pending_.push_back({Kind::Touch, fingerId, phase, false, position});
    notify(InputEvent::Kind::Touch, fingerId, phase, false, position);
}
void InputModule::pushMouseButton(int button, bool down) {
    // Checked before queueing: the error reaches the caller that made it, and apply may index
    // buttons_ without a test.
    checkButton("pushMouseButton", button);
    pending_.push_back({Kind::MouseButton, button, TouchPhase::Began, down});
    notify(InputEvent::Kind::MouseButton, button, TouchPhase::Began, down, {0, 0});
}
void InputModule::pushMousePosition(Vector2 position) {
    pending_.push_back({Kind::MousePosition, 0, TouchPhase::Began, false, position});
    notify(InputEvent::Kind::MousePosition, 0, TouchPhase::Began, false, position);
}
void InputModule::pushScroll(Vector2 delta) {
    // The delta travels in the event's position field, from which apply adds it to the frame's
    // scroll.
    pending_.push_back({Kind::Scroll, 0, TouchPhase::Began, false, delta});
    notify(InputEvent::Kind::Scroll, 0, TouchPhase::Began, false, delta);
}
void InputModule::pushKey(KeyCode key, bool down) {
    const int k = keyIndex("pushKey", key);
    // None is dropped before the queue and the observer, so it can never count as held in anyKey.
    if (key == KeyCode::None) return;
    pending_.push_back({Kind::Key, k, TouchPhase::Began, down});
    notify(InputEvent::Kind::Key, k, TouchPhase::Began, down, {0, 0});
}

// --- one frame ---

InputModule::Finger* InputModule::finger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}
const InputModule::Finger* InputModule::finger(int id) const {
    for (const auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

// Names the streams whose order an event must respect. Once one event of a stream waits, the later
// ones wait too; other streams go on, so a delayed finger 1 does not hold up finger 2.
std::vector<InputModule::Stream> InputModule::streamsOf(const Event& e) const {
    const int touch = static_cast<int>(Kind::Touch), mouse = static_cast<int>(Kind::MouseButton);
    switch (e.kind) {
        case Kind::Touch:
            return {{touch, e.id}};
        case Kind::MouseButton:
        case Kind::MousePosition:
        case Kind::EndMouseFinger:
            // The mouse is one stream (a move after a held-back release waits too), and it shares
            // the finger it drives.
            if (mouseFingerActive_ || (simulate_ && e.kind == Kind::MouseButton && e.id == 0))
                return {{mouse, 0}, {touch, kMouseFingerId}};
            return {{mouse, 0}};
        case Kind::Key:
            return {{static_cast<int>(Kind::Key), e.id}};
        case Kind::Scroll:
            // Scrolling belongs to no stream: deltas just add up, so their order against other
            // events does not matter.
            return {};
    }
    return {};
}

bool InputModule::canApplyTouch(int id, TouchPhase phase) const {
    const Finger* f = finger(id);
    if (!f) return true;  // a Began starts it; anything else for an unknown finger is dropped
    // The ended finger stays in the list until the next onInput. A new Began for the same id has
    // to wait, or the end would never be seen.
    if (endedPhase(f->phase)) return false;  // ended this frame: whatever follows waits
    // A finger that went down this frame must show Began for a whole frame, so its end moves to
    // the next. Moves are accepted and only shift its position.
    if (endedPhase(phase)) return f->phase != TouchPhase::Began;
    return true;
}

bool InputModule::canApply(const Event& e) const {
    switch (e.kind) {
        case Kind::Touch:
            return canApplyTouch(e.id, e.phase);
        case Kind::MouseButton: {
            const Button& b = buttons_[static_cast<size_t>(e.id)];
            if (e.down == b.held) return true;  // no change
            // A button shows one edge per frame. Press, release and press pushed together take
            // three frames: down, then up, then down again.
            if (e.down ? b.up : b.down) return false;
            if (e.id != 0) return true;
            // The press would also start the mouse's finger, so it waits while a finger with that
            // id is still showing its end.
            if (e.down && simulate_) return canApplyTouch(kMouseFingerId, TouchPhase::Began);
            if (!e.down && mouseFingerActive_) return canApplyTouch(kMouseFingerId, TouchPhase::Ended);
            return true;
        }
        case Kind::MousePosition:
            return !mouseFingerActive_ || canApplyTouch(kMouseFingerId, TouchPhase::Moved);
        case Kind::EndMouseFinger:
            return !mouseFingerActive_ || canApplyTouch(kMouseFingerId, TouchPhase::Canceled);
        case Kind::Key: {
            const Button& b = keys_[static_cast<size_t>(e.id)];
            if (e.down == b.held) return true;
            return !(e.down ? b.up : b.down);
        }
        case Kind::Scroll:
            return true;
    }
    return true;
}

void InputModule::applyTouch(int id, TouchPhase phase, Vector2 position) {
    Finger* f = finger(id);
    const double now = Runtime::current().timeState().realtime;
    if (phase == TouchPhase::Began) {
        // A repeated Began only moves the finger; its phase and tap count stay as they are.
        if (f) {  // already down: the backend repeated itself
            f->position = position;
            return;
        }
        Finger nf;
        nf.id = id;
        nf.position = nf.previous = position;
        nf.phase = TouchPhase::Began;
        const float dpi = Screen::dpi();
        // How far apart two taps may be: a physical distance scaled by the screen's density, or 40
        // pixels when the density is unknown.
        const float radius = dpi > 0 ? dpi * kMultiTapInches : 40.0f;
        // The time runs from the last release to this press. If both time and distance fit, the
        // count goes on, so a tap after one counted 2 is counted 3.
        auto last = lastTaps_.find(id);
        if (last != lastTaps_.end() && now - last->second.time <= kMultiTapSeconds &&
            glm::distance(last->second.position, position) <= radius)
            nf.tapCount = last->second.count + 1;
        fingers_.push_back(nf);
        return;
    }
    // Moves and ends of a finger that never went down, or is already gone, are dropped.
    if (!f) return;
    // Moved is not recorded here; onInput derives it from the positions after the whole queue is
    // applied.
    f->position = position;
    if (phase == TouchPhase::Ended) {
        f->phase = TouchPhase::Ended;
        lastTaps_[id] = {now, position, f->tapCount};
    } else if (phase == TouchPhase::Canceled) {
        f->phase = TouchPhase::Canceled;
        // A cancelled touch is no tap, so the next one with this id cannot continue the count.
        lastTaps_.erase(id);
    }
}

void InputModule::apply(const Event& e) {
    switch (e.kind) {
        case Kind::Touch:
            applyTouch(e.id, e.phase, e.position);
            break;
        case Kind::MouseButton: {
            Button& b = buttons_[static_cast<size_t>(e.id)];
            // A repeated press of a held button changes nothing, so it does not raise the down
            // edge again.
            if (e.down == b.held) break;
            b.held = e.down;
            (e.down ? b.down : b.up) = true;
            if (e.id != 0) break;
            // If a real touch already holds this id, the mouse leaves it alone and starts no
            // finger.
            if (e.down && simulate_ && !finger(kMouseFingerId)) {
                // A button event carries no position, so the touch starts at the last one applied.
                // Backends have to push the position before the press.
                applyTouch(kMouseFingerId, TouchPhase::Began, mousePosition_);
                mouseFingerActive_ = true;
            } else if (!e.down && mouseFingerActive_) {
                applyTouch(kMouseFingerId, TouchPhase::Ended, mousePosition_);
                mouseFingerActive_ = false;
            }
            break;
        }
        case Kind::MousePosition:
            mousePosition_ = e.position;
            if (mouseFingerActive_) applyTouch(kMouseFingerId, TouchPhase::Moved, e.position);
            break;
        case Kind::EndMouseFinger:
            if (mouseFingerActive_) applyTouch(kMouseFingerId, TouchPhase::Canceled, mousePosition_);
            mouseFingerActive_ = false;
            break;
        case Kind::Key: {
            Button& b = keys_[static_cast<size_t>(e.id)];
            if (e.down == b.held) break;
            b.held = e.down;
            (e.down ? b.down : b.up) = true;
            break;
        }
        case Kind::Scroll:
            scroll_ += e.position;
            break;
    }
}

void InputModule::onInput() {
    // Touches that ended last frame are gone; the others start the frame stationary.
    std::erase_if(fingers_, [](const Finger& f) { return endedPhase(f.phase); });
    for (auto& f : fingers_) {
        // Taken before any event is applied, since the movement of this frame is measured from
        // here.
        f.previous = f.position;
        f.phase = TouchPhase::Stationary;
    }
    for (auto& b : buttons_) b.down = b.up = false;
    for (auto& k : keys_) k.down = k.up = false;
    scroll_ = {0, 0};

    std::vector<Event> queue;
    // Carried events go ahead of the new ones because they are older. The swap also empties
    // carried_, which the loop below fills again.
    queue.swap(carried_);
    queue.insert(queue.end(), pending_.begin(), pending_.end());
    pending_.clear();

    std::vector<Stream> held;  // streams whose remaining events wait for the next frame
    for (const Event& e : queue) {
        const auto streams = streamsOf(e);
        // Testing canApply alone is not enough. With press, release, press in one frame the
        // release waits, and the second press would then look like no change and be lost, leaving
        // the key up after the release.
        const bool waits = std::any_of(streams.begin(), streams.end(), [&](const Stream& s) {
            return std::find(held.begin(), held.end(), s) != held.end();
        });
        if (waits || !canApply(e)) {
            carried_.push_back(e);
            for (const auto& s : streams)
                if (std::find(held.begin(), held.end(), s) == held.end()) held.push_back(s);
            continue;
        }
        apply(e);
    }

    touches_.clear();
    touches_.reserve(fingers_.size());
    for (auto& f : fingers_) {
        // Compares where the finger ended up, so one that moved away and back within the frame
        // stays Stationary.
        if (f.phase == TouchPhase::Stationary && f.position != f.previous) f.phase = TouchPhase::Moved;
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        // A finger going from (10, 10) to (14, 9) reports (4, -1), also in the frame it ends. A
        // new finger reports zero even if it moved after its Began.
        t.deltaPosition = f.phase == TouchPhase::Began ? Vector2(0, 0) : f.position - f.previous;
        t.phase = f.phase;
        t.tapCount = f.tapCount;
        touches_.push_back(t);
    }
}

}  // namespace engine
