#include "app/desktop/PlayerSession.h"

#include "app/desktop/ConsoleLines.h"
#include "app/desktop/RenderModule.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/Window.h"
#include "app/runner/RunRecorder.h"
#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Button.h"
#include "framework/persistence/BaseDatabase.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace desktop {

namespace {

using SteadyClock = std::chrono::steady_clock;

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
        if (engine::Scenes::sceneCountInBuildSettings() == 0)
            throw std::runtime_error("build.json: the build list holds no scene");
        engine::Scenes::load(0);
        return;
    }
    if (engine::Scenes::buildList().indexOf(o.scene) >= 0 || engine::Scenes::buildList().extraNamed(o.scene)) {
        engine::Scenes::load(o.scene);
        return;
    }
    std::string path = o.scene;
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
        if (!seen.insert(b->instanceId()).second) continue;
        const std::string name = b->sceneObject().name();
        b->onClick.addListener([name] { engine::Log::infoFormat("[Desktop] button '{0}' clicked", name); });
    }
}

bool isScripted(const Options& o) {
    return !o.screenshot.empty() || !o.screenshotsAt.empty() || !o.inputScript.empty();
}

}  // namespace

PlayerSession::PlayerSession(const Options& options, ConsoleLines& console, Window& window,
                             runner::RunRecorder& recorder, TextRenderer& text,
                             const engine::RuntimeOptions& runtimeOptions)
    : o_(options),
      console_(console),
      window_(window),
      rr_(recorder),
      text_(text),
      ro_(runtimeOptions),
      textures_(options.assetsDir),
      sceneRenderer_(textures_, text, quads_, RenderLook::forContext(options.renderQuality, options.samples)),
      uiRenderer_(textures_, text, quads_),
      rt_(runtimeOptions),
      shots_(options),
      stepFps_(options.fps > 0 ? options.fps : isScripted(options) ? 60.0f : 0.0f),
      warmUp_(options.frames < 0 || options.frames > 20 ? 10 : 1),
      frames_(recorder.frames(options.frames)) {
    // The sound device when there is one, else the same mix discarded on the loopback device.
    engine::AudioOutput::current().open(engine::AudioOutputMode::Auto);
    rr_.start(rr_.seed(static_cast<std::uint32_t>(std::random_device{}())));
    autoplay_.onLevelCleared = [this](const bot::LevelReport& r) {
        engine::Log::infoFormat(
            "[Autoplay] level {0} cleared: {1} frames, {2} coins earned, {3} pieces opened, {4:.1f} s of game time",
            r.level, r.frames, r.coinsEarned, r.piecesOpened, r.gameSeconds);
        shots_.levelCleared();
    };
    if (o_.levels > 0)
        levelToken_ = rt_.addSceneLoadedListener([this](engine::Scene&, engine::LoadSceneMode) {
            if (engine::Time::frameCount() > 2) ++levelChanges_;
        });
    rt_.onLoadError = [this](const std::string& m) { loadError_ = m; };
    loadsToken_ = rt_.addSceneLoadedListener([this](engine::Scene&, engine::LoadSceneMode) { ++sceneLoads_; });
}

PlayerSession::~PlayerSession() = default;

int PlayerSession::start() {
    if (!o_.tracePlayer.empty()) {
        trace_.reset(std::fopen(o_.tracePlayer.string().c_str(), "w"));
        if (!trace_) {
            std::fprintf(stderr, "--trace-player: cannot write %s\n", o_.tracePlayer.string().c_str());
            return 2;
        }
    }
    updateGeometry();
    if (const float dpi = window_.displayDpi(); dpi > 0) engine::Screen::setDpi(dpi);
    rt_.module<RenderModule>().setDraw([this] { draw(); });

    if (o_.logClicks || o_.click.has_value())
        loadedToken_ = rt_.addSceneLoadedListener(
            [this](engine::Scene&, engine::LoadSceneMode) { logButtonClicks(loggedButtons_); });
    try {
        startScene(o_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    try {
        if (!o_.inputScript.empty()) script_ = InputScript::load(o_.inputScript);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}

int PlayerSession::play() {
    for (long long f = 0; frames_ < 0 || f < frames_; ++f)
        if (!frame(f)) break;
    return finish();
}

// Input, then the game's step (drawn in its rendering phase), then what the player is told, the
// shots and the swap.
bool PlayerSession::frame(long long f) {
    const float dt = frameTime(f);
    sendClicks(f);
    pumpEvents(rt_, input_, overlay_, rr_.replaying(), [this] { updateGeometry(); }, events_);
    if (events_.quit) return false;
    if (events_.screenshotKey) shots_.screenshotKey();
    events_.screenshotKey = false;
    updateGeometry();
    rr_.pushFrame(f);
    if (o_.autoplay && !rr_.replaying()) autoplay_.feed();

    const double tickMs = tick(f, dt);
    bool goOn = tellThePlayer(f);
    if (!loadError_.empty()) {
        status_ = 2;  // the runtime has logged the message
        return false;
    }
    if (rt_.hasQuit()) return false;
    if (f >= warmUp_) totals_.add(renderMs_, sceneRenderer_, tickMs);
    if (!shots_.shootDue(f, drawW_, drawH_)) status_ = 1;
    if (o_.levels > 0 && levelChanges_ >= o_.levels) goOn = false;
    present(f);
    return goOn;
}

// Waits for the frame's slot first, so that input gathered while waiting is not a frame late.
float PlayerSession::frameTime(long long f) {
    const bool fixedStep = stepFps_ > 0;
    int target = rt_.targetFrameRate;
    // Unset, the rate is the platform's usual 60 (vertical sync, when the driver honours it, is not
    // something to count on: a virtual X server has none).
    if (target <= 0) target = events_.minimized ? 30 : 60;
    float dt = fixedStep ? 1.0f / stepFps_ : std::min(pacer_.nextFrame(target), kMaxFrameSeconds);
    if (f == 0 && !fixedStep) dt = rt_.targetFrameSeconds();
    dt = rr_.frameTime(f, dt);
    window_.setSwapInterval(fixedStep ? 0 : rt_.vSyncCount);
    return dt;
}

// --click and --input-script, through the window's event queue.
void PlayerSession::sendClicks(long long f) {
    if (o_.click && f == o_.clickFrame) {
        pushClick(window_.id(), ClickPart::Move, o_.click->first, o_.click->second);
        pushClick(window_.id(), ClickPart::Press, o_.click->first, o_.click->second);
    }
    if (o_.click && f == o_.clickFrame + 2)
        pushClick(window_.id(), ClickPart::Release, o_.click->first, o_.click->second);
    script_.pushDue(window_.id(), f);
}

// The runtime's frame; the milliseconds it took.
double PlayerSession::tick(long long f, float dt) {
    const auto tickStart = SteadyClock::now();
    renderMs_ = 0;
    drawThisFrame_ = o_.drawEvery <= 1 || f % o_.drawEvery == 0 || (frames_ > 0 && f + 1 == frames_) ||
                     shots_.needsDraw(f);
    rt_.tick(dt);
    // Scenes load at the end of a frame, after it was drawn (the first scene at the end of the
    // first frame): the frame is drawn again, so that what is shown is the scene the game now runs,
    // not the one it left (the first frame's empty view, or a level scene emptied for the saved
    // level's).
    if (drawnLoads_ != sceneLoads_ && !rt_.scenes().empty() && !rt_.hasQuit()) draw();
    if (f == 0 && loadError_.empty() && !rt_.hasQuit() && engine::Camera::allCamerasCount() == 0) warnWithoutCamera();
    return millisecondsSince(tickStart);
}

// The window's own panels, the notice of an unreadable save, the vehicle's trace; false once the
// player chose to quit (the application's quit path follows the loop).
bool PlayerSession::tellThePlayer(long long f) {
    overlay_.update();
    if (!console_.unreadableSave.empty() && !noticeShown_) {
        noticeShown_ = true;
        std::filesystem::path kept = console_.unreadableSave;  // named within the save folder
        if (kept.is_relative()) kept = ro_.dataDir / Telvo::BaseDatabase::kSaveFolderName / kept;
        const std::string told = fmt::format(
            "Your saved game could not be read, so this game starts afresh. The old save is kept as {0}",
            kept.string());
        engine::Log::info(told);
        overlay_.showNotice(told);
    }
    if (trace_)
        if (engine::SceneObject* player = rt_.findWithTag("Player")) {
            const engine::Vector3 p = player->transform().position();
            std::fprintf(trace_.get(), "%lld %.5f %.5f %.5f\n", f, p.x, p.y, p.z);
        }
    return !overlay_.quitChosen();
}

void PlayerSession::present(long long f) {
    window_.swap();
    totals_.swapped(SteadyClock::now(), f > warmUp_);
}

int PlayerSession::finish() {
    if (!o_.screenshot.empty() && !shots_.finalShotWritten() && status_ == 0) {  // the game quit early
        engine::Log::errorFormat("[Desktop] no screenshot: the run ended after {0} of {1} frames",
                                 engine::Time::frameCount(), o_.frames);
        status_ = 1;
    }
    if (levelToken_) rt_.removeSceneLoadedListener(levelToken_);
    rr_.stop(engine::Time::frameCount());
    if (!rt_.hasQuit()) rt_.quit();
    if (loadedToken_) rt_.removeSceneLoadedListener(loadedToken_);
    rt_.removeSceneLoadedListener(loadsToken_);
    if (!rr_.save("Desktop")) status_ = 1;
    rt_.module<RenderModule>().setDraw({});
    if (o_.stats && totals_.frames() == 0) engine::Log::info("[Desktop] too few frames for statistics");
    if (o_.stats && totals_.frames() > 0) totals_.print(warmUp_, sceneRenderer_);
    engine::Log::infoFormat("[Desktop] ran {0} frames", engine::Time::frameCount());
    return status_;
}

// The window's size in screen coordinates and its drawable's in pixels, to the input and the screen.
void PlayerSession::updateGeometry() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_.windowSize(ww, wh);
    window_.drawableSize(dw, dh);
    input_.setGeometry(ww, wh, dw, dh);
    if (dw > 0 && dh > 0 && (dw != drawW_ || dh != drawH_)) {
        drawW_ = dw;
        drawH_ = dh;
        engine::Screen::setResolution(dw, dh);
    }
}

// The frame's 3D view and UI; the runtime calls it in its rendering phase.
void PlayerSession::draw() {
    if (!drawThisFrame_) return;
    const auto start = SteadyClock::now();
    drawnLoads_ = sceneLoads_;
    engine::RenderWorld& world = engine::RenderWorld::current();
    engine::RenderStats& stats = world.stats();
    stats.begin(engine::Time::frameCount());
    const long long frame = engine::Time::frameCount();
    gpuTimer_.begin();
    sceneRenderer_.setTextKeepOut(UiRenderer::coveredRects());
    sceneRenderer_.render(world, drawW_, drawH_, frame, stats);
    uiRenderer_.render(drawW_, drawH_, stats);
    gpuTimer_.end();
    text_.endFrame(frame);
    if (frame % 60 == 0) textures_.sweep();
    renderMs_ = millisecondsSince(start);
    stats.frameMilliseconds = renderMs_;
    stats.gpuMilliseconds = gpuTimer_.lastMilliseconds();
}

void PlayerSession::warnWithoutCamera() const {
    const engine::Scene* first = rt_.activeScene();
    engine::Log::warningFormat(
        "[Desktop] the scene '{0}' has no camera, so the window shows nothing but its UI; --scene "
        "starts another (the build list holds: {1})",
        first ? first->name() : std::string("?"), sceneNames());
}

}  // namespace desktop
