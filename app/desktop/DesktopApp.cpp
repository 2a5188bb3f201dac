/*
 * Runs the game in an SDL window, from the checks before it opens to the exit status. run() finds
 * fonts and content, opens the window, builds the renderers and the runtime, then loops: choose
 * the time step, gather events, tick, take screenshots, swap. Drawing happens inside rt.tick(),
 * through the function handed to the render module, so whatever decides if a frame is drawn must
 * be set before the tick. Callbacks for cleared levels, scene loads and load errors only leave
 * notes in run()'s local variables, which the loop acts on later. Those callbacks are detached
 * before the locals go away.
 */
#include "app/desktop/DesktopApp.h"

#include "app/bot/Bot.h"

#include "app/desktop/FontLocator.h"
#include "app/desktop/FramePacer.h"
#include "app/desktop/GpuTimer.h"
#include "app/desktop/InputBridge.h"
#include "app/desktop/InputScript.h"
#include "app/desktop/Overlay.h"
#include "app/desktop/QuadBatch.h"
#include "app/desktop/RenderModule.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/TextureCache.h"
#include "app/desktop/UiRenderer.h"
#include "app/desktop/Window.h"
#include "app/runner/RunRecorder.h"
#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Button.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/AudioSO.h"
#include "framework/persistence/BaseDatabase.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <memory>
#include <random>
#include <set>

namespace desktop {

namespace {

// The conditions of --screenshot-when (see DesktopOptions::screenshotsWhen).
bool shotConditionHolds(const std::string& when) {
    // Splits at the first '=', so a name may itself contain one. With no '=' at all, npos + 1
    // wraps to 0 and both parts are the whole string.
    const auto eq = when.find('=');
    const std::string kind = when.substr(0, eq), name = when.substr(eq + 1);
    if (kind == "active") {
        const engine::SceneObject* o = engine::Runtime::current().find(name);
        return o && o->activeInHierarchy();
    }
    if (kind == "sound") {
        const Telvo::AudioManager* m = Telvo::AudioManager::instance();
        if (!m) return false;
        // An element may have lost its audio object, so the pointer is tested before the name is
        // compared.
        for (const Telvo::AudioElement& e : m->playingAudioElements())
            if (const Telvo::AudioSO* so = e.audioSO.get(); so && so->name() == name) return true;
        return false;
    }
    if (kind == "live") {
        const engine::Camera* main = engine::Camera::main();
        const auto* brain = main ? main->getComponent<engine::CameraBrain>() : nullptr;
        const engine::VirtualCamera* live = brain ? brain->activeVirtualCamera() : nullptr;
        // While the brain still blends, the picture lies between two cameras; the condition waits
        // until the named one is fully reached.
        return live && !brain->isBlending() && live->sceneObject().name() == name;
    }
    return false;
}

}  // namespace

namespace {

using SteadyClock = std::chrono::steady_clock;

// A steady clock, because a change of the system time during a run would distort the differences.
double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The names of the build list's scenes, for messages.
std::string sceneNames() {
    std::string names;
    const engine::BuildList& list = engine::Scenes::buildList();
    for (int i = 0; i < static_cast<int>(list.scenePaths.size()); ++i) {
        if (!names.empty()) names += ", ";
        names += list.nameOf(i);
    }
    return names.empty() ? "none" : names;
}

// Starts the scene asked for: a build-list name, or a scene file under the assets folder.
void startScene(const Options& o) {
    if (o.scene.empty()) {
        // Thrown, not printed: run() catches what startScene() throws, prints it and returns 2.
        if (engine::Scenes::sceneCountInBuildSettings() == 0)
            throw std::runtime_error("build.json: the build list holds no scene");
        engine::Scenes::load(0);
        return;
    }
    // Names known to the build list win over a file with the same name under the assets folder.
    if (engine::Scenes::buildList().indexOf(o.scene) >= 0 || engine::Scenes::buildList().extraNamed(o.scene)) {
        engine::Scenes::load(o.scene);
        return;
    }
    std::string path = o.scene;
    // The ending is added back on the next line, so "levels/a" and "levels/a.json" open the same
    // file. A bare ".json" is left alone, since cutting it would leave an empty path.
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0) path.erase(path.size() - 5);
    const std::filesystem::path file = o.assetsDir / (path + ".json");
    std::string text;
    try {
        text = engine::FileSystem::readText(file);
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format(
            "--scene {0}: neither a scene of the build list nor a readable scene file ({1}); the build "
            "list holds: {2}",
            o.scene, e.what(), sceneNames()));
    }
    engine::Scenes::loadFromText(text, path);
}

// Adds a logging listener to every button not seen before.
void logButtonClicks(std::set<engine::InstanceId>& seen) {
    for (engine::Button* b : engine::findObjectsOfType<engine::Button>(true)) {
        // insert() reports false for an id already in the set. Without this test a button that
        // survives a scene load would get a second listener and log each click twice.
        if (!seen.insert(b->instanceId()).second) continue;
        // Copied into the listener, which runs long after this loop and must not depend on the
        // button's object for the name.
        const std::string name = b->sceneObject().name();
        b->onClick.addListener([name] { engine::Log::infoFormat("[Desktop] button '{0}' clicked", name); });
    }
}

void pushClick(Uint32 windowId, Uint32 type, float x, float y) {
    // Zeroed first, since just the fields needed here are set. SDL_Event is a union, so only the
    // member that matches the type may be filled.
    SDL_Event e{};
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
    } else {
        e.button.type = type;
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    // Goes through SDL's own queue, so pumpEvents() meets it like an event from a real mouse.
    SDL_PushEvent(&e);
}

// Sums over the measured frames, which print() turns into averages. print() divides by the frame
// count, so it must not be called before add() has run at least once.
struct StatsTotals {
    long long frames = 0;
    long long drawCalls = 0;
    int maxDrawCalls = 0;
    long long renderers = 0;
    long long culled = 0;
    double renderMs = 0;
    double drawListMs = 0;
    double commandMs = 0;
    double frameMs = 0;
    long long gpuFrames = 0;
    double gpuMs = 0;
    long long intervals = 0;
    double intervalMs = 0;  // from one swap to the next, waits included

    // One frame after the warm-up.
    void add(double frameRenderMs, const SceneRenderer& sceneRenderer, double tickMs) {
        const engine::RenderStats& s = engine::RenderWorld::current().stats();
        ++frames;
        drawCalls += s.drawCalls;
        maxDrawCalls = std::max(maxDrawCalls, s.drawCalls);
        renderers += s.renderersDrawn;
        culled += s.renderersCulled;
        renderMs += frameRenderMs;
        drawListMs += sceneRenderer.drawListMilliseconds();
        commandMs += sceneRenderer.commandMilliseconds();
        frameMs += tickMs;
        // A negative time means there is no GPU measurement. Such frames are left out of both the
        // sum and its own count, so they do not pull the GPU average down.
        if (s.gpuMilliseconds >= 0) {
            ++gpuFrames;
            gpuMs += s.gpuMilliseconds;
        }
    }
    void print(long long warmUp, const SceneRenderer& sceneRenderer) const {
        const double n = static_cast<double>(frames);
        // The placeholders are numbered and do not appear in order in the text: {12} stands before
        // {5}, for example. A new value belongs at the end of the arguments, or the numbers after
        // it no longer match.
        engine::Log::infoFormat(
            "[Desktop] {0} frames after {1} warm-up: {2:.1f} draw calls per frame (at most {3}), {4:.0f} "
            "renderers ({12:.0f} outside the view), render CPU {5:.3f} ms (draw lists {6:.3f} ms, 3D commands {10:.3f} ms), frame CPU {7:.3f} "
            "ms, render GPU {8}, {9}x multisampling, {11} between frames",
            frames, warmUp, static_cast<double>(drawCalls) / n, maxDrawCalls,
            static_cast<double>(renderers) / n, renderMs / n, drawListMs / n,
            frameMs / n,
            gpuFrames > 0
                ? fmt::format("{0:.3f} ms", gpuMs / static_cast<double>(gpuFrames))
                : std::string("unknown"),
            sceneRenderer.samples(), commandMs / n,
            intervals > 0
                ? fmt::format("{0:.3f} ms", intervalMs / static_cast<double>(intervals))
                : std::string("unknown"),
            static_cast<double>(culled) / n);
    }
};

// The console: every log line with --verbose; otherwise only the lines written for the player
// (those without a "[Subsystem]" tag). It also notes the first save file the store could not read,
// which the player is then told about on screen, with where the old file was kept.
class ConsoleLines {
public:
    explicit ConsoleLines(bool verbose) {
        engine::Log::setConsoleOutput(verbose);
        if (!verbose)
            plain_ = engine::Log::addSink([](const engine::LogEntry& e) {
                if (!e.text.empty() && e.text.front() != '[') std::fprintf(stdout, "%s\n", e.text.c_str());
            });
        saves_ = engine::Log::addSink([this](const engine::LogEntry& e) {
            // Only the first report is kept; once the name is set, later errors are passed over.
            if (e.level != engine::LogLevel::Error || !unreadableSave.empty()) return;
            if (e.text.rfind("[Database::loadGame] Error:", 0) != 0) return;
            const size_t kept = e.text.find("kept as '");
            // An error that names no kept file is ignored, so unreadableSave stays empty and no
            // notice appears.
            if (kept == std::string::npos) return;
            // Steps over the 9 characters of the search text to the name itself, which runs up to
            // the next quote.
            const size_t from = kept + 9, to = e.text.find('\'', from);
            unreadableSave = e.text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        });
    }
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;
    ~ConsoleLines() {
        // 0 means the plain sink was never added, which is the case when verbose.
        if (plain_) engine::Log::removeSink(plain_);
        engine::Log::removeSink(saves_);
    }
    // Where the store kept the unreadable file (as the store names it), or empty.
    std::string unreadableSave;

private:
    int plain_ = 0, saves_ = 0;
};

// The fonts, the data folder and the build list, found before a window opens. Returns 0, or the
// exit status after saying what is missing.
int locateFontsAndContent(const Options& o, FontFiles& fonts, engine::RuntimeOptions& ro) {
    ro.assetsDir = o.assetsDir;
    ro.editorMode = o.editor;
    try {
        const FontLocator locator = FontLocator::system(o.fontDir);
        fonts.regular = locator.require("DejaVuSans.ttf");
        // The regular face is required and throws when missing, while the bold one may be absent
        // and is then passed on as an empty path.
        fonts.bold = locator.find("DejaVuSans-Bold.ttf").value_or(std::filesystem::path());
        // An empty option becomes nullopt, which tells resolve() that no folder was asked for,
        // instead of handing it an empty name.
        ro.dataDir = engine::DataDir::resolve(
            o.dataDir.empty() ? std::nullopt : std::optional<std::string>(o.dataDir.string()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // Checked with the folder that was looked in.
    if (std::error_code ec; !std::filesystem::is_regular_file(o.assetsDir / "build.json", ec)) {
        // The absolute path shows which folder a relative option really led to from the current
        // directory.
        std::fprintf(stderr, "no build list: '%s' holds no build.json (--assets names the content folder)\n",
                     std::filesystem::absolute(o.assetsDir, ec).string().c_str());
        return 2;
    }
    return 0;
}

// The window, or nullptr after saying why there is none. A replay opens it at the size the run was
// recorded on.
std::unique_ptr<Window> openWindow(const Options& o, const runner::RunRecorder& rr) {
    try {
        WindowSettings ws;
        // Width and height are decided separately: a dimension given in the options replaces the
        // recorded one even in a replay.
        ws.width = rr.replaying() && !o.screenWidth ? rr.replay()->screenWidth : o.width;
        ws.height = rr.replaying() && !o.screenHeight ? rr.replay()->screenHeight : o.height;
        ws.fullscreen = o.fullscreen;
        return std::make_unique<Window>(ws);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return nullptr;
    }
}

// What the window's events asked for, over the frames.
struct WindowEvents {
    bool quit = false;           // the window was closed
    bool minimized = false;
    bool screenshotKey = false;  // F12 this frame
};

// Hands the window's events to the game: closing, resizing, focus, minimising, F12, Escape (the
// pause panel) and, outside a replay, the player's input.
void pumpEvents(engine::Runtime& rt, InputBridge& input, Overlay& overlay, bool replaying,
                const std::function<void()>& updateGeometry, WindowEvents& out) {
    SDL_Event e;
    // Empties the queue completely each frame, so a burst of mouse events does not lag behind over
    // the next frames.
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            out.quit = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    updateGeometry();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    rt.setFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys let go while another window has the focus send nothing here, so held
                    // input is released now or it would stay pressed.
                    input.releaseAll();
                    rt.setFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out.minimized = true;
                    rt.setPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also sends this event when a maximised window returns to its normal
                    // size; only a pause that came from minimising is lifted.
                    if (out.minimized) rt.setPaused(false);
                    out.minimized = false;
                    break;
                default:
                    break;
            }
            continue;
        }
        // Holding the key sends repeats, which are ignored so that one press gives one picture.
        // There is no continue here: outside a replay the key still reaches the input bridge.
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F12 && !e.key.repeat)
            out.screenshotKey = true;
        // Escape is the back action: in the window it opens (or closes) the pause panel.
        if (!replaying && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_ESCAPE) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat) overlay.togglePause();
            continue;
        }
        if (!replaying) input.handle(e);  // a replay's input comes from the recording alone
    }
}

}  // namespace

// Returns 0 when all went well, 1 when a requested screenshot or the recording could not be
// written, 2 when an option, font, content or scene could not be used, and 3 when no window could
// be opened.
int run(const Options& o) {
    // Created first, so that log lines from the rest of the start are already filtered and an
    // unreadable save is noticed whenever it is reported.
    ConsoleLines console(o.verbose);
    FontFiles fonts;
    engine::RuntimeOptions ro;
    if (const int failed = locateFontsAndContent(o, fonts, ro)) return failed;

    // Read before a window opens: a replay opens it at the size the run was recorded on.
    runner::RunRecorder rr;
    if (!rr.prepare(o)) return 2;
    std::unique_ptr<Window> window = openWindow(o, rr);
    if (!window) return 3;
    engine::Log::infoFormat("[Desktop] OpenGL {0}", window->glVersion());
    engine::Log::infoFormat("Your progress is saved in {0}", ro.dataDir.string());

    // GL resources live inside this scope, so they go before the context does.
    int status = 0;
    {
        std::unique_ptr<TextRenderer> text;
        try {
            text = std::make_unique<TextRenderer>(fonts);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        // The cache, the text and the batch are declared before the renderers built on them;
        // destruction runs in reverse, so the renderers go first.
        TextureCache textures(o.assetsDir);
        QuadBatch quads;
        SceneRenderer sceneRenderer(textures, *text, quads, RenderLook::forContext(o.renderQuality, o.samples));
        GpuTimer gpuTimer;
        UiRenderer uiRenderer(textures, *text, quads);

        engine::Runtime rt(ro);
        // The sound device when there is one, else the same mix discarded on the loopback device.
        engine::AudioOutput::current().open(engine::AudioOutputMode::Auto);
        rr.start(rr.seed(static_cast<std::uint32_t>(std::random_device{}())));
        const auto* replay = rr.replay();
        bot::Bot autoplay;
        bool clearedShotPending = false;
        // Runs in parallel to o.screenshotsWhen, one state per condition.
        std::vector<int> whenShots(o.screenshotsWhen.size(), 0);  // 0 waiting, 1 shoot next frame, 2 done
        // The callback only logs and raises a flag. The picture itself is taken in the loop below,
        // once the tick has returned.
        autoplay.onLevelCleared = [&](const bot::LevelReport& r) {
            engine::Log::infoFormat(
                "[Autoplay] level {0} cleared: {1} frames, {2} coins earned, {3} pieces opened, {4:.1f} s of game time",
                r.level, r.frames, r.coinsEarned, r.piecesOpened, r.gameSeconds);
            clearedShotPending = !o.screenshotCleared.empty();
        };
        int levelChanges = 0;
        const int levelToken = o.levels > 0 ? rt.addSceneLoadedListener([&](engine::Scene&, engine::LoadSceneMode) {
            // Loads during the first frames belong to the start of the game and do not count
            // towards o.levels.
            if (engine::Time::frameCount() > 2) ++levelChanges;
        })
                                            : 0;
        std::string loadError;
        // The message is stored and examined after the tick; the loop then ends with status 2.
        rt.onLoadError = [&](const std::string& m) { loadError = m; };

        Overlay overlay;
        bool noticeShown = false;
        // fclose() runs on each way out of the scope, early returns included; a unique_ptr does
        // not call its deleter for a null file.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
        if (!o.tracePlayer.empty()) {
            trace.reset(std::fopen(o.tracePlayer.string().c_str(), "w"));
            if (!trace) {
                std::fprintf(stderr, "--trace-player: cannot write %s\n", o.tracePlayer.string().c_str());
                return 2;
            }
        }
        InputBridge input;
        int drawW = 0, drawH = 0;
        // The window size and the drawable size can differ on high-density displays, so the input
        // bridge gets both, while the game's screen follows the drawable.
        auto updateGeometry = [&] {
            int ww = 0, wh = 0, dw = 0, dh = 0;
            window->windowSize(ww, wh);
            window->drawableSize(dw, dh);
            input.setGeometry(ww, wh, dw, dh);
            // A size of 0 is ignored, which keeps the last usable one, and an unchanged size does
            // not set the resolution again.
            if (dw > 0 && dh > 0 && (dw != drawW || dh != drawH)) {
                drawW = dw;
                drawH = dh;
                engine::Screen::setResolution(dw, dh);
            }
        };
        updateGeometry();
        if (const float dpi = window->displayDpi(); dpi > 0) engine::Screen::setDpi(dpi);

        double renderMs = 0;
        bool drewWithoutScene = false;
        bool drawThisFrame = true;
        auto draw = [&] {
            // A skipped frame still runs its game logic; only the drawing is left out, and
            // renderMs stays at the 0 set before the tick.
            if (!drawThisFrame) return;
            const auto start = SteadyClock::now();
            // Noted at each draw, so that the loop can tell whether this picture was made before a
            // scene existed.
            drewWithoutScene = rt.scenes().empty();
            engine::RenderWorld& world = engine::RenderWorld::current();
            engine::RenderStats& stats = world.stats();
            // Starts the frame's statistics before the two renderers receive them.
            stats.begin(engine::Time::frameCount());
            const long long frame = engine::Time::frameCount();
            gpuTimer.begin();
            // The areas covered by UI have to be known before the 3D pass, whose text keeps out of
            // them; the UI is then drawn over the scene.
            sceneRenderer.setTextKeepOut(UiRenderer::coveredRects());
            sceneRenderer.render(world, drawW, drawH, frame, stats);
            uiRenderer.render(drawW, drawH, stats);
            gpuTimer.end();
            text->endFrame(frame);
            if (frame % 60 == 0) textures.sweep();
            // Covers the CPU side of one draw. When the first frame is drawn twice, the second
            // time replaces the first.
            renderMs = millisecondsSince(start);
            stats.frameMilliseconds = renderMs;
            stats.gpuMilliseconds = gpuTimer.lastMilliseconds();
        };
        auto& renderModule = rt.module<RenderModule>();
        renderModule.setDraw(draw);

        std::set<engine::InstanceId> loggedButtons;
        // A simulated click turns the logging on as well, so the log shows which button it hit.
        const bool logClicks = o.logClicks || o.click.has_value();
        int loadedToken = 0;
        // Registered before startScene(), so the buttons of the very first scene are logged too.
        if (logClicks)
            loadedToken = rt.addSceneLoadedListener(
                [&](engine::Scene&, engine::LoadSceneMode) { logButtonClicks(loggedButtons); });
        try {
            startScene(o);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }

        InputScript script;
        try {
            // Without a script file the object stays empty, and pushDue() can be called each frame
            // regardless.
            if (!o.inputScript.empty()) script = InputScript::load(o.inputScript);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }

        FramePacer pacer;
        StatsTotals totals;
        bool screenshotKey = false;
        bool finalShotWritten = false;
        WindowEvents events;
        bool running = true;
        // Screenshot and scripted runs step like a recording, so that what they show and do does not
        // depend on the clock.
        const bool scripted = !o.screenshot.empty() || !o.screenshotsAt.empty() || !o.inputScript.empty();
        // An explicit rate wins, then 60 for scripted runs; 0 means real time. A rate of 30 gives
        // steps of 1/30 s however long a frame really takes.
        const float stepFps = o.fps > 0 ? o.fps : scripted ? 60.0f : 0.0f;
        const bool fixedStep = stepFps > 0;
        // The first frames compile shaders and render text: counted apart from the steady state.
        const long long warmUp = o.frames < 0 || o.frames > 20 ? 10 : 1;
        SteadyClock::time_point lastSwap = SteadyClock::now();
        // A replay lasts as long as its recording, whatever o.frames says. A negative number means
        // no limit: the loop runs until something ends it.
        const long long frames = replay ? replay->frames : o.frames;
        for (long long frame = 0; running && (frames < 0 || frame < frames); ++frame) {
            // Waits for the frame's slot first, so that input gathered while waiting is not a frame late.
            int target = rt.targetFrameRate;
            // Unset, the rate is the platform's usual 60 (vertical sync, when the driver honours it,
            // is not something to count on: a virtual X server has none).
            if (target <= 0) target = events.minimized ? 30 : 60;
            // With a fixed step the pacer is not asked at all, so the run goes as fast as it can.
            // Otherwise the cap keeps one long stall from reaching the game as a single huge step.
            float dt = fixedStep ? 1.0f / stepFps : std::min(pacer.nextFrame(target), kMaxFrameSeconds);
            // There is no earlier frame to measure against yet, so the nominal frame length is
            // used.
            if (frame == 0 && !fixedStep) dt = rt.targetFrameSeconds();
            // The recorder has the last word on the step, so this has to follow the other choices
            // of dt.
            dt = rr.frameTime(frame, dt);
            // A fixed-step run must not wait for the display; otherwise the game's own setting
            // applies, read again each frame because it may change.
            window->setSwapInterval(fixedStep ? 0 : rt.vSyncCount);

            // The pointer moves to the spot before the button goes down. The release follows two
            // frames later, so the game sees the button held in between instead of both halves in
            // one frame.
            if (o.click && frame == o.clickFrame) {
                pushClick(window->id(), SDL_MOUSEMOTION, o.click->first, o.click->second);
                pushClick(window->id(), SDL_MOUSEBUTTONDOWN, o.click->first, o.click->second);
            }
            if (o.click && frame == o.clickFrame + 2)
                pushClick(window->id(), SDL_MOUSEBUTTONUP, o.click->first, o.click->second);
            // Scripted events are queued before pumpEvents(), so they take effect in the frame
            // they are meant for.
            script.pushDue(window->id(), frame);

            pumpEvents(rt, input, overlay, rr.replaying(), updateGeometry, events);
            if (events.quit) running = false;
            if (events.screenshotKey) screenshotKey = true;
            events.screenshotKey = false;
            // Leaves before the tick, so a closed window does not run one more frame.
            if (!running) break;
            // Repeated each frame in addition to the resize event, so a change that sends no event
            // is picked up before the tick.
            updateGeometry();
            rr.pushFrame(frame);
            // The bot stays out of a replay, where its input would come on top of the recorded
            // one.
            if (o.autoplay && !replay) autoplay.feed();

            const auto tickStart = SteadyClock::now();
            renderMs = 0;
            // With o.drawEvery at 10, frames 0, 10, 20 and so on are drawn. Frames that a
            // screenshot waits for, and the last one of a limited run, are drawn in any case,
            // since a picture of a skipped frame would show old content.
            drawThisFrame = o.drawEvery <= 1 || frame % o.drawEvery == 0 || clearedShotPending || screenshotKey ||
                            (frames > 0 && frame + 1 == frames);
            for (const auto& shot : o.screenshotsAt) drawThisFrame = drawThisFrame || shot.first == frame;
            // State 1 was set at the end of the previous frame and asks for this one to be drawn.
            for (size_t i = 0; i < whenShots.size(); ++i) drawThisFrame = drawThisFrame || whenShots[i] == 1;
            rt.tick(dt);
            // The first scene loads at the end of the first frame, after that frame was drawn: draw
            // it again, so that the first frame shown already holds the scene.
            if (drewWithoutScene && !rt.scenes().empty() && !rt.hasQuit()) draw();
            // Checked once, after the first tick has had the chance to load the scene. A failed
            // load is left out because it is reported on its own.
            if (frame == 0 && loadError.empty() && !rt.hasQuit() && engine::Camera::allCamerasCount() == 0) {
                const engine::Scene* first = rt.activeScene();
                engine::Log::warningFormat(
                    "[Desktop] the scene '{0}' has no camera, so the window shows nothing but its UI; --scene "
                    "starts another (the build list holds: {1})",
                    first ? first->name() : std::string("?"), sceneNames());
            }
            // Contains the drawing as well, which happens within the tick; the frame time in the
            // statistics therefore includes the render time.
            const double tickMs = millisecondsSince(tickStart);
            overlay.update();
            // The sink may fill this in during any tick, so it is tested each frame, and the flag
            // keeps the notice from coming back.
            if (!console.unreadableSave.empty() && !noticeShown) {
                noticeShown = true;
                std::filesystem::path kept = console.unreadableSave;  // named within the save folder
                // A bare name such as a.bak is completed with the data and save folders, so that
                // the player can find the file; an absolute path is shown as it is.
                if (kept.is_relative()) kept = ro.dataDir / Telvo::BaseDatabase::kSaveFolderName / kept;
                const std::string told = fmt::format(
                    "Your saved game could not be read, so this game starts afresh. The old save is kept as {0}",
                    kept.string());
                engine::Log::info(told);
                overlay.showNotice(told);
            }
            if (overlay.quitChosen()) running = false;  // the application's quit path follows the loop
            // One line per frame with the frame number and x, y and z; frames without a player
            // leave a gap in the numbers.
            if (trace)
                if (engine::SceneObject* player = rt.findWithTag("Player")) {
                    const engine::Vector3 p = player->transform().position();
                    std::fprintf(trace.get(), "%lld %.5f %.5f %.5f\n", frame, p.x, p.y, p.z);
                }
            // Ends the loop before statistics, screenshots and the swap, so nothing of the failed
            // frame is saved or shown.
            if (!loadError.empty()) {
                status = 2;  // the runtime has logged the message
                break;
            }
            if (rt.hasQuit()) break;
            // Runs longer than 20 frames, or without a limit, skip the first 10 frames here;
            // shorter ones skip just the first.
            if (frame >= warmUp) totals.add(renderMs, sceneRenderer, tickMs);

            // Has to run before the swap below, while the new picture is still in the back buffer;
            // OpenGL leaves that buffer's content undefined afterwards.
            auto shoot = [&](const std::filesystem::path& file) {
                const std::string error = writePng(file, captureFrame(drawW, drawH));
                if (error.empty())
                    engine::Log::infoFormat("[Desktop] screenshot written to {0}", file.string());
                else
                    engine::Log::errorFormat("[Desktop] screenshot failed: {0}", error);
                return error.empty();
            };
            if (screenshotKey) {
                // A failed F12 picture is logged but does not change the exit status, unlike the
                // pictures asked for by options.
                shoot(nextScreenshotName(std::filesystem::current_path()));
                screenshotKey = false;
            }
            for (const auto& [at, file] : o.screenshotsAt)
                if (at == frame && !shoot(file)) status = 1;
            // A condition seen at the end of one frame is shot on the next, which is drawn for it.
            for (size_t i = 0; i < whenShots.size(); ++i) {
                // State 1 is tested before the condition, so a condition that becomes true now is
                // shot one frame later, and state 2 keeps it from being shot again.
                if (whenShots[i] == 1) {
                    whenShots[i] = 2;
                    // Marked as done even when writing fails; the failure shows in the exit status
                    // and is not tried again.
                    if (!shoot(o.screenshotsWhen[i].second)) status = 1;
                } else if (whenShots[i] == 0 && shotConditionHolds(o.screenshotsWhen[i].first)) {
                    whenShots[i] = 1;
                }
            }
            if (clearedShotPending) {
                clearedShotPending = false;
                if (!shoot(o.screenshotCleared)) status = 1;
            }
            // Only clears the flag, so this frame still gets its final screenshot and its swap
            // before the loop ends.
            if (o.levels > 0 && levelChanges >= o.levels) running = false;
            // Frames count from 0: with o.frames at 100 the picture is taken at frame 99.
            if (!o.screenshot.empty() && o.frames > 0 && frame + 1 == o.frames) {
                finalShotWritten = shoot(o.screenshot);
                if (!finalShotWritten) status = 1;
            }
            window->swap();
            const auto swapped = SteadyClock::now();
            // An interval needs two swaps, so counting starts one frame later than the totals: a
            // run of 60 frames gives 50 measured frames and 49 intervals.
            if (frame > warmUp) {
                ++totals.intervals;
                totals.intervalMs += std::chrono::duration<double, std::milli>(swapped - lastSwap).count();
            }
            lastSwap = swapped;
        }
        // An earlier failure keeps its own status and message; this one covers a run that ended
        // before its last frame.
        if (!o.screenshot.empty() && !finalShotWritten && status == 0) {  // the game quit early
            engine::Log::errorFormat("[Desktop] no screenshot: the run ended after {0} of {1} frames",
                                     engine::Time::frameCount(), o.frames);
            status = 1;
        }
        // The listeners refer to locals declared after rt, which are destroyed before it, so they
        // must be removed while those locals still exist.
        if (levelToken) rt.removeSceneLoadedListener(levelToken);
        // The recording stops before the quit below, so what the game does while shutting down is
        // not part of it.
        rr.stop(engine::Time::frameCount());
        // Skipped when the game has already quit on its own, so the quit path does not run twice.
        if (!rt.hasQuit()) rt.quit();
        if (loadedToken) rt.removeSceneLoadedListener(loadedToken);
        // A recording that cannot be saved makes the run fail even if the game itself ended
        // normally.
        if (!rr.save("Desktop")) status = 1;
        // The draw function also holds references to locals that go before rt, so the render
        // module must let go of it here.
        renderModule.setDraw({});
        // Guards print(), which would otherwise divide by a frame count of 0 when the run ended
        // within the warm-up.
        if (o.stats && totals.frames == 0) engine::Log::info("[Desktop] too few frames for statistics");
        if (o.stats && totals.frames > 0) totals.print(warmUp, sceneRenderer);
        engine::Log::infoFormat("[Desktop] ran {0} frames", engine::Time::frameCount());
    }
    return status;
}

}  // namespace desktop
