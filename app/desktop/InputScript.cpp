/*
 * Replays input written as text, one event per line: a frame number, a verb and its arguments.
 * load() reads a file and gives it to parse(), which checks every line and throws at the first bad
 * one with its source, number and text. pushDue() then turns the events of one frame into SDL
 * events on SDL's queue, where they are picked up like those from real devices. It keeps no record
 * of what was sent, so it should be called once for each frame number.
 */
#include "app/desktop/InputScript.h"

#include <SDL.h>
#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace desktop {

namespace {

// These numbers are the engine's button order, which sdlButton() turns back into SDL's; -1 marks
// an unknown name.
int buttonNamed(const std::string& name) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    return -1;
}

// 0 is SDL's code for an unknown key, so it can mark a name that is not supported.
int keyNamed(const std::string& name) {
    if (name == "escape") return SDLK_ESCAPE;
    if (name == "space") return SDLK_SPACE;
    if (name == "return") return SDLK_RETURN;
    if (name == "f12") return SDLK_F12;
    return 0;
}

Uint8 sdlButton(int button) {
    switch (button) {
        case 1:
            return SDL_BUTTON_RIGHT;
        case 2:
            return SDL_BUTTON_MIDDLE;
        default:
            return SDL_BUTTON_LEFT;
    }
}

}  // namespace

InputScript InputScript::parse(const std::string& text, const std::string& sourceName) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Always throws, so the code after a failed check can rely on the value having been read.
        auto fail = [&](const std::string& what) {
            throw std::runtime_error(
                fmt::format("input script {0}, line {1}: {2} (in \"{3}\")", sourceName, number, what, line));
        };
        // Carriage returns count as blank because load() reads in binary mode, where Windows line
        // ends keep theirs. A '#' starts a comment only as the first visible character.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        Event e;
        std::string verb;
        if (!(words >> e.frame)) fail("expected a frame number first");
        if (e.frame < 0) fail("the frame must not be negative");
        if (!(words >> verb)) fail("expected move, press, release, wheel or key after the frame");
        if (verb == "move" || verb == "press" || verb == "release") {
            e.kind = verb == "move" ? Kind::Move : verb == "press" ? Kind::Press : Kind::Release;
            if (e.kind != Kind::Move) {
                std::string button;
                if (!(words >> button) || (e.button = buttonNamed(button)) < 0)
                    fail("expected left, right or middle");
            }
            if (!(words >> e.x >> e.y)) fail("expected the position X Y");
        } else if (verb == "wheel") {
            e.kind = Kind::Wheel;
            // The vertical amount comes first and the sideways one may be left out: "30 wheel -1"
            // gives y = -1 and x = 0.
            if (!(words >> e.y)) fail("expected the notches");
            if (!(words >> e.x)) e.x = 0;
        } else if (verb == "key") {
            e.kind = Kind::Key;
            std::string key;
            if (!(words >> key) || (e.key = keyNamed(key)) == 0) fail("expected escape, space, return or f12");
        } else {
            fail(fmt::format("unknown event '{0}'", verb));
        }
        std::string rest;
        // A wheel line without a sideways amount leaves the stream in a failed state. Clearing it
        // lets this read still find leftover words.
        if (words.clear(), words >> rest) fail(fmt::format("unexpected '{0}' at the end", rest));
        script.events_.push_back(e);
    }
    return script;
}

InputScript InputScript::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An unreadable file throws, while an empty one gives a script without events.
    if (!in) throw std::runtime_error(fmt::format("input script {0}: cannot be read", file.string()));
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

void InputScript::pushDue(unsigned int windowId, long long frame) const {
    for (const Event& s : events_) {
        // The whole list is searched, so lines need not be sorted by frame; events of the same
        // frame go out in the order they were written. The frame must match exactly, so an event
        // whose number is never passed in is not sent.
        if (s.frame != frame) continue;
        // Zeroing matters for InputBridge::handle(): it leaves the repeat flag off and the device
        // id different from SDL's touch mouse, and either would make the event be dropped.
        SDL_Event e{};
        switch (s.kind) {
            case Kind::Move:
                e.motion.type = SDL_MOUSEMOTION;
                e.motion.windowID = windowId;
                e.motion.x = static_cast<Sint32>(s.x);
                e.motion.y = static_cast<Sint32>(s.y);
                break;
            case Kind::Press:
            case Kind::Release:
                e.button.type = s.kind == Kind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = windowId;
                e.button.button = sdlButton(s.button);
                e.button.state = s.kind == Kind::Press ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = static_cast<Sint32>(s.x);
                e.button.y = static_cast<Sint32>(s.y);
                break;
            case Kind::Key: {
                // One key line makes a full tap: the press is queued here, and its copy, changed
                // to a release, by the push after the switch.
                SDL_Event k{};
                k.key.type = SDL_KEYDOWN;
                k.key.windowID = windowId;
                k.key.state = SDL_PRESSED;
                k.key.keysym.sym = s.key;
                k.key.keysym.scancode = SDL_GetScancodeFromKey(s.key);
                SDL_PushEvent(&k);
                e = k;
                e.key.type = SDL_KEYUP;
                e.key.state = SDL_RELEASED;
                break;
            }
            case Kind::Wheel:
                e.wheel.type = SDL_MOUSEWHEEL;
                e.wheel.windowID = windowId;
                e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                e.wheel.x = static_cast<Sint32>(s.x);
                e.wheel.y = static_cast<Sint32>(s.y);
                // The whole-number fields cut 0.5 down to 0; the precise ones keep it, and those
                // are what InputBridge::handle() reads.
                e.wheel.preciseX = s.x;
                e.wheel.preciseY = s.y;
                break;
        }
        SDL_PushEvent(&e);
    }
}

}  // namespace desktop
