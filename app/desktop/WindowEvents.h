#pragma once
// The window's event queue on the player's side: what its events asked for over the frames, handing
// them to the game, and clicks sent through the queue (the --click option) so that they take the
// same path as a person's.

#include <functional>

namespace engine {
class Runtime;
}

namespace desktop {

class InputBridge;
class Overlay;

// What the window's events asked for, over the frames.
struct WindowEvents {
    bool quit = false;           // the window was closed
    bool minimized = false;
    bool screenshotKey = false;  // F12 this frame
};

// Hands the window's events to the game: closing, resizing (`updateGeometry`), focus, minimising,
// F12, Escape (the pause panel) and, outside a replay, the player's input.
void pumpEvents(engine::Runtime& rt, InputBridge& input, Overlay& overlay, bool replaying,
                const std::function<void()>& updateGeometry, WindowEvents& out);

// Queues a mouse move, or a left-button press or release, at window position (x, y) for the window
// with this id.
enum class ClickPart { Move, Press, Release };
void pushClick(unsigned int windowId, ClickPart part, float x, float y);

}  // namespace desktop
