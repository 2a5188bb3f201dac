// The browser player: the game on a WebGL 2 canvas, driven by the page's animation frames. The
// content and the fonts are packed into trimlands.data; the data folder lives in memory, read
// back from IndexedDB before main runs and copied there after every durable write and when the
// page is hidden (DataStore.js). Touch and the mouse reach the engine through the desktop
// player's input bridge; Escape and the browser's back gesture are the back action.
#include "app/desktop/GlApi.h"
#include "app/desktop/InputBridge.h"
#include "app/desktop/QuadBatch.h"
#include "app/desktop/RenderModule.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/TextureCache.h"
#include "app/desktop/UiRenderer.h"
#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderWorld.h"
#include "game/flow/LevelManager.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kCanvas = "#canvas";
// Where the page packs and mounts things (see index.html and app/web/CMakeLists.txt).
constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";
constexpr const char* kFont = "/fonts/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/fonts/DejaVuSans-Bold.ttf";

struct WebApp {
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<desktop::TextRenderer> text;
    std::unique_ptr<desktop::TextureCache> textures;
    std::unique_ptr<desktop::QuadBatch> quads;
    std::unique_ptr<desktop::SceneRenderer> scene;
    std::unique_ptr<desktop::UiRenderer> ui;
    desktop::InputBridge input;
    int drawW = 0, drawH = 0;
    double cssW = 1, cssH = 1;
    double cssLeft = 0, cssTop = 0;  // the canvas in the page (a centred column on wide windows)
    double lastNow = 0;
    bool drewWithoutScene = false;
    bool hidden = false;
    bool audioResumed = false;
    bool backPending = false;  // the back key goes up the frame after it went down
    int backs = 0;
    bool dataDirty = false;  // a durable write since the last copy to IndexedDB
    double frameMsSum = 0;   // CPU time of the frame callbacks
    long long frameMsCount = 0;
    double intervalMsSum = 0;  // from one animation frame to the next, the GPU's work included
    long long intervalCount = 0;
};

WebApp* app = nullptr;

// Copies the data folder to IndexedDB (DataStore.js), one copy at a time; a write during a copy
// leaves the flag set for the next frame, and a failed copy is made again.
void syncDataFolder() {
    if (EM_ASM_INT({
            var again = Module.trimlandsSyncAgain == true;
            Module.trimlandsSyncAgain = false;
            return again ? 1 : 0;
        }))
        app->dataDirty = true;
    if (!app->dataDirty) return;
    const int started = EM_ASM_INT({
        if (Module.trimlandsSyncing) return 0;
        Module.trimlandsSyncing = true;
        TrimlandsDataStore.store(function(err) {
            Module.trimlandsSyncing = false;
            if (err) {
                Module.trimlandsSyncFailures = (Module.trimlandsSyncFailures || 0) + 1;
                Module.trimlandsSyncAgain = true;
                if (Module.trimlandsSyncFailures == 1)
                    console.warn('[Web] storing the data folder failed (' + err + '); trying again');
            } else {
                Module.trimlandsSyncs = (Module.trimlandsSyncs || 0) + 1;
            }
        });
        return 1;
    });
    if (started) app->dataDirty = false;
}

// Browsers start Web Audio suspended until the page is touched, and only some events count as that
// touch: a key or a mouse press, but for a finger its lifting (touchend), not its landing. So
// every input event asks until the context runs.
void resumeAudio() {
    if (app->audioResumed) return;
    app->audioResumed = EM_ASM_INT({
                            if (typeof AL == 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx)
                                return 1;
                            var ctx = AL.currentCtx.audioCtx;
                            if (ctx.state == 'running') return 1;
                            ctx.resume();
                            return 0;
                        }) != 0;
}

void updateGeometry() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int pw = std::max(1, static_cast<int>(w * ratio + 0.5));
    const int ph = std::max(1, static_cast<int>(h * ratio + 0.5));
    if (pw != app->drawW || ph != app->drawH) {
        emscripten_set_canvas_element_size(kCanvas, pw, ph);
        app->drawW = pw;
        app->drawH = ph;
        engine::Screen::setResolution(pw, ph);
        engine::Screen::setDpi(static_cast<float>(96.0 * ratio));
    }
    app->cssLeft = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; });
    app->cssTop = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; });
    app->cssW = std::max(w, 1.0);
    app->cssH = std::max(h, 1.0);
    app->input.setGeometry(static_cast<int>(app->cssW), static_cast<int>(app->cssH), pw, ph);
}

void draw() {
    engine::RenderWorld& world = engine::RenderWorld::current();
    engine::RenderStats& stats = world.stats();
    const long long frame = engine::Time::frameCount();
    stats.begin(frame);
    app->drewWithoutScene = app->rt->scenes().empty();
    app->scene->render(world, app->drawW, app->drawH, frame, stats);
    app->ui->render(app->drawW, app->drawH, stats);
    app->text->endFrame(frame);
    if (frame % 60 == 0) app->textures->sweep();
}

void frame() {
    const double now = emscripten_get_now();
    // A long gap (the tab was in the background) advances the game by one usual frame.
    float dt = static_cast<float>((now - app->lastNow) / 1000.0);
    if (app->lastNow == 0 || dt > 0.25f || dt <= 0) dt = 1.0f / 60.0f;
    // The first frames load the scene and compile the shaders: counted apart from the steady state.
    if (app->lastNow != 0 && engine::Time::frameCount() > 10) {
        app->intervalMsSum += now - app->lastNow;
        ++app->intervalCount;
    }
    app->lastNow = now;
    if (app->backPending) {
        app->input.key(engine::KeyCode::Escape, false);
        app->backPending = false;
    }
    updateGeometry();
    try {
        app->rt->tick(dt);
        if (app->drewWithoutScene && !app->rt->scenes().empty()) draw();
    } catch (const std::exception& e) {
        engine::Log::errorFormat("[Web] the frame failed: {0}", e.what());
        emscripten_cancel_main_loop();
        return;
    }
    if (engine::Time::frameCount() > 10) {
        app->frameMsSum += emscripten_get_now() - now;
        ++app->frameMsCount;
    }
    syncDataFolder();
}

// Positions reach the bridge as CSS pixels from the canvas's top left. Moves and releases are
// followed over the whole window (a drag may leave the canvas).
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    const auto x = static_cast<float>(e->clientX - app->cssLeft),
               y = static_cast<float>(e->clientY - app->cssTop);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        app->input.mouseMoved(x, y);
        return EM_TRUE;
    }
    resumeAudio();
    app->input.mouseMoved(x, y);
    app->input.mouseButton(e->button == 1   ? 2
                           : e->button == 2 ? 1
                                            : e->button,
                           type == EMSCRIPTEN_EVENT_MOUSEDOWN, x, y);
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    // One notch is about 100 CSS pixels (or 3 lines) in most browsers.
    const double scale = e->deltaMode == DOM_DELTA_PIXEL  ? 1.0 / 100.0
                         : e->deltaMode == DOM_DELTA_LINE ? 1.0 / 3.0
                                                          : 1.0;
    app->input.wheel(
        engine::Vector2(static_cast<float>(-e->deltaX * scale), static_cast<float>(-e->deltaY * scale)));
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    resumeAudio();
    const engine::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? engine::TouchPhase::Began
                                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? engine::TouchPhase::Moved
                                     : type == EMSCRIPTEN_EVENT_TOUCHEND  ? engine::TouchPhase::Ended
                                                                          : engine::TouchPhase::Canceled;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        app->input.finger(t.identifier, phase, static_cast<float>(t.targetX / app->cssW),
                          static_cast<float>(t.targetY / app->cssH));
    }
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

engine::KeyCode keyOf(const EmscriptenKeyboardEvent& e) {
    const std::string code = e.code;
    if (code == "Escape") return engine::KeyCode::Escape;
    if (code == "Space") return engine::KeyCode::Space;
    if (code == "Enter") return engine::KeyCode::Return;
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0)
        return static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha0) + (code[5] - '0'));
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::A) + (code[3] - 'A'));
    return engine::KeyCode::None;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    resumeAudio();
    const engine::KeyCode k = keyOf(*e);
    if (k == engine::KeyCode::None || e->repeat) return EM_FALSE;
    app->input.key(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    app->input.releaseAll();
    app->rt->setFocus(false);
    return EM_FALSE;
}

EM_BOOL onFocus(int, const EmscriptenFocusEvent*, void*) {
    app->rt->setFocus(true);
    return EM_FALSE;
}

// The page hidden is the app sent to the background: the game pauses (and saves), and the data
// folder goes to IndexedDB at once, as the page may not come back.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    const bool hidden = e->hidden != 0;
    if (hidden == app->hidden) return EM_FALSE;
    app->hidden = hidden;
    if (hidden) app->input.releaseAll();
    app->rt->setPaused(hidden);
    if (hidden) {
        app->dataDirty = true;
        syncDataFolder();
    }
    return EM_FALSE;
}

}  // namespace

extern "C" {

// The browser's back gesture (the page turns it into a call here, see index.html).
EMSCRIPTEN_KEEPALIVE void trimlands_back() {
    if (!app) return;
    app->input.key(engine::KeyCode::Escape, true);
    app->backPending = true;
    ++app->backs;
}

// What the page's tests look at: the frame count and the real time since start, the active scene,
// the saved level, the coins, the vehicle's position, the back gestures seen, the Web Audio state ("running"
// once the page was touched), the mean CPU time per frame and the mean interval between frames after the
// first ten, the canvas size, and whether a copy of the data folder to IndexedDB is still due. A JSON object.
EMSCRIPTEN_KEEPALIVE const char* trimlands_state() {
    static std::string json;
    if (!app || !app->rt) return "{}";
    const engine::Scene* s = app->rt->activeScene();
    std::string vehicle = "null";
    if (engine::SceneObject* p = app->rt->findWithTag("Player")) {
        const engine::Vector3 v = p->transform().position();
        vehicle = fmt::format("[{0},{1},{2}]", v.x, v.y, v.z);
    }
    const LevelManager* levels = LevelManager::instance();
    const int audio = EM_ASM_INT({
        if (typeof AL == 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return 0;
        var state = AL.currentCtx.audioCtx.state;
        return state == 'suspended' ? 1 : state == 'running' ? 2 : 3;
    });
    const bool syncPending =
        app->dataDirty ||
        EM_ASM_INT({ return Module.trimlandsSyncing || Module.trimlandsSyncAgain ? 1 : 0; }) != 0;
    const char* audioState = audio == 1   ? "suspended"
                             : audio == 2 ? "running"
                             : audio == 3 ? "closed"
                                          : "none";
    json = fmt::format(
        R"({{"frame":{0},"scene":"{1}","buildIndex":{2},"level":{3},"coins":{4},"vehicle":{5},"frameMs":{6:.3f},"width":{7},"height":{8},"syncPending":{9},"time":{10:.3f},"intervalMs":{11:.3f},"audio":"{12}","backs":{13}}})",
        engine::Time::frameCount(), s ? s->name() : std::string(), s ? s->buildIndex() : -1,
        levels ? levels->level() : 0, engine::Prefs::getInt("COIN_DATA"), vehicle,
        app->frameMsCount ? app->frameMsSum / static_cast<double>(app->frameMsCount) : 0.0, app->drawW,
        app->drawH, app->dataDirty ? "true" : "false", engine::Time::realtimeSinceStartupAsDouble(),
        app->intervalCount ? app->intervalMsSum / static_cast<double>(app->intervalCount) : 0.0, audioState,
        app->backs);
    return json.c_str();
}

// The developer shortcut of the in-game panel, for trying saves: sets the coins and goes on to the
// next level, which saves.
EMSCRIPTEN_KEEPALIVE void trimlands_dev_progress(int coins) {
    if (!app) return;
    engine::Prefs::setInt("COIN_DATA", coins);
    if (LevelManager* levels = LevelManager::instance()) levels->LoadNextLevel();
}

}  // extern "C"

int main() {
    engine::Log::setConsoleOutput(true);
    app = new WebApp();  // lives as long as the page

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;  // drawn into directly when no offscreen buffer can be made
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // the 3D view is multisampled offscreen
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl <= 0) {
        std::fprintf(stderr, "[Web] this browser offers no WebGL 2 context\n");
        return 3;
    }
    emscripten_webgl_make_context_current(gl);
    engine::Log::infoFormat("[Web] {0}", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    try {
        engine::RuntimeOptions ro;
        ro.assetsDir = kAssets;
        ro.dataDir = kData;
        desktop::FontFiles fonts;
        fonts.regular = kFont;
        fonts.bold = kBoldFont;
        app->text = std::make_unique<desktop::TextRenderer>(fonts);
        app->textures = std::make_unique<desktop::TextureCache>(kAssets);
        app->quads = std::make_unique<desktop::QuadBatch>();
        app->scene = std::make_unique<desktop::SceneRenderer>(*app->textures, *app->text, *app->quads, 4);
        app->ui = std::make_unique<desktop::UiRenderer>(*app->textures, *app->text, *app->quads);
        app->rt = std::make_unique<engine::Runtime>(ro);
        engine::AudioOutput::current().open(engine::AudioOutputMode::Auto);
        engine::Random::initState(static_cast<int>(emscripten_random() * 2147483647.0));
        engine::FileSystem::setDurableWriteHook([] { app->dataDirty = true; });
        app->rt->onLoadError = [](const std::string& m) { engine::Log::errorFormat("[Web] {0}", m); };
        app->rt->module<desktop::RenderModule>().setDraw(draw);
        updateGeometry();
        if (engine::Scenes::sceneCountInBuildSettings() == 0)
            throw std::runtime_error("build.json: the build list holds no scene");
        engine::Scenes::load(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[Web] %s\n", e.what());
        return 2;
    }

    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, onWheel);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    EM_ASM({
        if (Module.onTrimlandsStarted) Module.onTrimlandsStarted();
    });
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}
