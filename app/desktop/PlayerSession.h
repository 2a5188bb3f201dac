#pragma once
// One run of the window player once its window is open: the renderers, the runtime and what the
// options ask of the run (the bot, clicks and scripted input, screenshots, the vehicle's trace),
// then the frames until the window closes, the game quits or the frames asked for have run, and
// last the quit, the recording and the statistics.
//
//   PlayerSession session(options, console, window, recorder, text, runtimeOptions);
//   if (const int failed = session.start()) return failed;
//   return session.play();
//
// Everything here holds GL resources or reaches them, so a session ends before its window does.

#include "app/bot/Bot.h"
#include "app/desktop/DesktopApp.h"
#include "app/desktop/FramePacer.h"
#include "app/desktop/FrameStats.h"
#include "app/desktop/GpuTimer.h"
#include "app/desktop/InputBridge.h"
#include "app/desktop/InputScript.h"
#include "app/desktop/Overlay.h"
#include "app/desktop/QuadBatch.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/ShotSchedule.h"
#include "app/desktop/TextureCache.h"
#include "app/desktop/UiRenderer.h"
#include "app/desktop/WindowEvents.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace runner {
class RunRecorder;
}

namespace desktop {

class ConsoleLines;
class TextRenderer;
class Window;

class PlayerSession {
public:
    // Makes the renderers and the runtime, opens the sound output and seeds the run. Everything
    // given must outlive the session.
    PlayerSession(const Options& options, ConsoleLines& console, Window& window, runner::RunRecorder& recorder,
                  TextRenderer& text, const engine::RuntimeOptions& runtimeOptions);
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;
    ~PlayerSession();

    // Opens the trace file, hooks the drawing into the frame and starts the scene: 0, or the exit
    // status after saying what is wrong.
    [[nodiscard]] int start();
    // Runs the frames, then ends the run; the exit status (see run()).
    [[nodiscard]] int play();

private:
    // The steps of one frame, in order; frame() is false once the run ends with it.
    bool frame(long long frame);
    float frameTime(long long frame);
    void sendClicks(long long frame);
    double tick(long long frame, float dt);
    bool tellThePlayer(long long frame);
    void present(long long frame);
    int finish();

    void updateGeometry();
    void draw();
    void warnWithoutCamera() const;

    const Options& o_;
    ConsoleLines& console_;
    Window& window_;
    runner::RunRecorder& rr_;
    TextRenderer& text_;
    const engine::RuntimeOptions& ro_;

    TextureCache textures_;
    QuadBatch quads_;
    SceneRenderer sceneRenderer_;
    GpuTimer gpuTimer_;
    UiRenderer uiRenderer_;

    engine::Runtime rt_;
    bot::Bot autoplay_;
    ShotSchedule shots_;
    int levelChanges_ = 0;
    int levelToken_ = 0;
    std::string loadError_;

    Overlay overlay_;
    bool noticeShown_ = false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace_{nullptr, &std::fclose};
    InputBridge input_;
    int drawW_ = 0, drawH_ = 0;

    double renderMs_ = 0;
    bool drawThisFrame_ = true;
    // Scene loads so far, and as many as there had been when the frame was last drawn.
    int sceneLoads_ = 0, drawnLoads_ = 0, loadsToken_ = 0;

    std::set<engine::InstanceId> loggedButtons_;
    int loadedToken_ = 0;
    InputScript script_;

    FramePacer pacer_;
    FrameStats totals_;
    WindowEvents events_;
    int status_ = 0;
    // Screenshot and scripted runs step like a recording, so that what they show and do does not
    // depend on the clock.
    const float stepFps_;
    // The first frames compile shaders and render text: counted apart from the steady state.
    const long long warmUp_;
    const long long frames_;
};

}  // namespace desktop
