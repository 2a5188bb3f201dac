#pragma once
// The desktop player: opens the window, runs the engine runtime in real time on scene 0 of the
// build list (or the scene asked for) and draws every frame, until the window closes or the game
// quits. In real time a frame never advances the game by more than kMaxFrameSeconds, so that a
// stalled frame is a short pause, not a jump. Test, scripted and recording modes step a fixed
// frame time, render a fixed number of frames, can click at a position and write the last frame
// as a PNG. Escape opens the pause panel; a save that could not be read is told on screen once.

#include "app/desktop/RenderLook.h"
#include "app/runner/RunOptions.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// The shared options (the seed defaults to a fresh one; a replay's input replaces the window's,
// except closing it, and the window opens at the recorded size unless --width or --height is
// given), and:
struct Options : runner::RunOptions {
    std::filesystem::path fontDir;  // an extra folder to look for the DejaVu fonts in
    // A scene name of the build list, or a scene file under the assets folder ("scenes/Demo.json").
    // Empty: build index 0.
    std::string scene;
    // The window size (from the shared --width and --height; 540 x 960 without them).
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    // Frames to run; < 0: until the window closes.
    long long frames = -1;
    // > 0: every frame advances by 1 / fps seconds and nothing waits (recordings, tests).
    float fps = 0;
    // Written after the last frame (with frames > 0). The frames then advance by 1 / fps seconds,
    // 1/60 without fps, so that the same run gives the same picture.
    std::filesystem::path screenshot;
    // Multisampling of the 3D view: samples per pixel (0 or 1: none), as far as the driver goes;
    // < 0: as the render quality has it.
    int samples = -1;
    // Anti-aliasing and shadow filtering: by the renderer (auto), or forced (see RenderLook).
    RenderQuality renderQuality = RenderQuality::Auto;
    // A left-button click at this window position (screen coordinates from the top left), pressed at
    // frame clickFrame and released two frames later, sent through the window's event queue.
    std::optional<std::pair<float, float>> click;
    long long clickFrame = 10;
    // Scripted mouse input (see InputScript.h), sent through the window's event queue.
    std::filesystem::path inputScript;
    // Logs "[Desktop] button 'Name' clicked" from every button's click listeners.
    bool logClicks = false;
    // Prints draw calls and CPU and GPU times per frame at exit.
    bool stats = false;
    // Screenshots at given frames (after that frame's tick), and one when the bot sees a level
    // cleared (the finish view, before it taps next).
    std::vector<std::pair<long long, std::filesystem::path>> screenshotsAt;
    std::filesystem::path screenshotCleared;
    // The first frame after a condition holds, to a PNG file: "active=NAME" (an object of that
    // name is active), "sound=NAME" (a sound asset of that name plays through the audio manager),
    // "live=NAME" (the main camera shows the virtual camera on the object of that name, its blend
    // there finished).
    std::vector<std::pair<std::string, std::filesystem::path>> screenshotsWhen;
    // > 1: only every this many frames is drawn (and the frames that are shot); the game runs the
    // same. For long runs in tests.
    int drawEvery = 1;
    // Every log line on the console (the developers' details). Without it the console shows plain
    // lines for the player and errors only.
    bool verbose = false;
    // Writes the position of the object tagged "Player" after every frame ("frame x y z" lines).
    std::filesystem::path tracePlayer;
};

// Exit status: 0 done; 1 a screenshot or the recording could not be written; 2 bad content, options or a missing
// font; 3 no window or OpenGL 3.3 context could be made.
int run(const Options& options);

// The most game time one real-time frame may advance.
inline constexpr float kMaxFrameSeconds = 0.1f;

}  // namespace desktop
