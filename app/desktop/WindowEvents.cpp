/*
 * Empties SDL's event queue into the game and puts synthetic clicks into that same queue. Window
 * events become focus, pause and geometry calls, a few keys are handled on the spot, and what
 * remains goes to the input bridge unless a replay is running. The flags in WindowEvents outlive
 * one call: quit and screenshotKey are only ever set here, so resetting them is up to the caller.
 */
#include "app/desktop/WindowEvents.h"

#include "app/desktop/InputBridge.h"
#include "app/desktop/Overlay.h"
#include "engine/core/Runtime.h"

#include <SDL.h>

namespace desktop {

void pumpEvents(engine::Runtime& rt, InputBridge& input, Overlay& overlay, bool replaying,
                const std::function<void()>& updateGeometry, WindowEvents& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Closing does not end the loop; the events queued behind it are still handled.
        if (e.type == SDL_QUIT) {
            out.quit = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                // SDL sends this for size changes made by the program as well as by the user.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    updateGeometry();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    rt.setFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Key and button releases may go to another window from now on, so held input
                    // is let go first.
                    input.releaseAll();
                    rt.setFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out.minimized = true;
                    rt.setPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also sends this when a maximised window returns to normal, hence the
                    // check that it was minimised.
                    if (out.minimized) rt.setPaused(false);
                    out.minimized = false;
                    break;
                default:
                    break;
            }
            continue;
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F12 && !e.key.repeat)
            out.screenshotKey = true;
        // Escape is the back action: in the window it opens (or closes) the pause panel.
        if (!replaying && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_ESCAPE) {
            // Holding the key toggles once; repeats and the release are swallowed, so the input
            // bridge gets no Escape.
            if (e.type == SDL_KEYDOWN && !e.key.repeat) overlay.togglePause();
            continue;
        }
        if (!replaying) input.handle(e);  // a replay's input comes from the recording alone
    }
}

void pushClick(unsigned int windowId, ClickPart part, float x, float y) {
    SDL_Event e{};
    if (part == ClickPart::Move) {
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        // The cast drops the fraction: 270.9 becomes 270.
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
    } else {
        const Uint32 type = part == ClickPart::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.type = type;
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&e);
}

}  // namespace desktop
