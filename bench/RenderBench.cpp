// The window's frame: level 1's play view (the real scene from the launch on an empty data folder,
// 150 frames in; the real draw list) drawn by the scene renderer at the phone sizes 540 x 960 and
// 1080 x 1920, with each anti-aliasing and shadow choice. The baseline, in the same run, draws the
// same draw list with a flat shader (instance colour, no light, texture, sky, fog or shadows)
// straight into the window, without anti-aliasing. Every iteration ends with glFinish, so the time
// holds the rasteriser's work (on a software rasteriser nearly all of it).
//
//     RATIO render_level1_<w>x<h>_vs_flat             the look chosen for this context (auto)
//     RATIO render_level1_<w>x<h>_<look>_vs_flat      each look compared
//
// Also printed: milliseconds and frames per second per size and look, and for the chosen look the
// whole frame with the HUD drawn over it. With TRIMLANDS_RENDER_BENCH_SHOTS naming a folder, the
// last frame of every run is written there as a PNG (<run>.png) to compare the looks by eye. Needs a display large enough for a 1080 x 1920 window:
//
//     xvfb-run -a -s "-screen 0 1280x2048x24" build/release/bench/RenderBench
//
// Without one it says so and exits 0.

#include "bench/BenchMain.h"

#include "app/desktop/DrawList.h"
#include "app/desktop/FontLocator.h"
#include "app/desktop/GlProgram.h"
#include "app/desktop/GpuMeshCache.h"
#include "app/desktop/QuadBatch.h"
#include "app/desktop/RenderLook.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/TextureCache.h"
#include "app/desktop/UiRenderer.h"
#include "app/desktop/Window.h"
#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStats.h"
#include "engine/render/RenderWorld.h"

#include "app/desktop/GlApi.h"
#include <glm/gtc/type_ptr.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixels. The same pair sets the game's screen resolution, the viewport, the benchmark arguments
// and the size in printed names.
struct Size {
    int width, height;
};
// The order matters: the Stage lays the game out at the first size before loading the level, and
// opens its window at the second. A larger size added elsewhere in the list would not enlarge the
// window, so fits() would turn it down and the bench would skip.
constexpr Size kSizes[] = {{540, 960}, {1080, 1920}};

struct Compared {
    const char* name;
    desktop::RenderLook look;
};
// A row's index is the benchmark argument and the key of its renderer, and its name goes into
// RATIO lines and picture names. Registration, ratios and summary loop over this table, so a new
// row needs no other change.
const Compared kLooks[] = {
    {"msaa4_4taps", {desktop::AntiAliasing::Msaa4, 4, 1024}},
    {"msaa4_1tap", {desktop::AntiAliasing::Msaa4, 1, 1024}},
    {"msaa2_1tap", {desktop::AntiAliasing::Msaa2, 1, 1024}},
    {"edge_filter_1tap", {desktop::AntiAliasing::EdgeFilter, 1, 1024}},
    {"edge_filter_4taps", {desktop::AntiAliasing::EdgeFilter, 4, 1024}},
    {"edge_filter_1tap_512", {desktop::AntiAliasing::EdgeFilter, 1, 512}},
    {"no_aa_1tap", {desktop::AntiAliasing::None, 1, 1024}},
};
// Lies outside kLooks, so code must test for it before indexing the table. It shows up in run
// names as BM_Level1/-1/540/960.
constexpr int kChosen = -1;  // the look index of the context's own choice

std::string sizeName(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
// The form in which the benchmark library joins arguments into a run name, such as 540/960.
// ratios() and Summary look runs up by it, so it must follow the order given to Args.
std::string args(const Size& s) { return std::to_string(s.width) + "/" + std::to_string(s.height); }

std::filesystem::path assetsDir() {
    if (const char* env = std::getenv("TRIMLANDS_ASSETS")) return env;
    return std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets";
}

// The mat4 at location 4 takes up locations 4 to 7, which is why the colour sits at 8. The last
// line turns a clip depth of 0..w into OpenGL's -w..w: with w = 2, z = 0 becomes -2, z = 1 becomes
// 0 and z = 2 stays 2.
constexpr const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = iColor;
    gl_Position = uViewProj * (iModel * vec4(aPos, 1.0));
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
}
)";
constexpr const char* kFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The window, the level and everything that draws it; made once, before the first benchmark.
class Stage {
public:
    Stage(desktop::FontFiles fonts, const std::filesystem::path& dataDir)
        : window_(settings()),
          text_(std::move(fonts)),
          textures_(assetsDir()),
          ui_(textures_, text_, quads_),
          flat_("flat", kFlatVertex, kFlatFragment),
          chosen_(desktop::RenderLook::forContext(desktop::RenderQuality::Auto, -1)) {
        engine::RuntimeOptions o;
        o.assetsDir = assetsDir();
        o.dataDir = dataDir;
        runtime_ = std::make_unique<engine::Runtime>(o);
        engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
        // Set before the scene loads, so the first resize() to this size finds nothing to change
        // and runs no extra frame.
        engine::Screen::setResolution(kSizes[0].width, kSizes[0].height);
        engine::Scenes::load(0);
        runtime_->step(150);
        glGenBuffers(1, &instances_);
    }
    // The body runs before any member is destroyed, so the window and its GL context still exist
    // for the deletions. Resetting the runtime here also ends it before meshes_, builder_ and
    // list_, which would otherwise go first.
    ~Stage() {
        renderers_.clear();
        glDeleteBuffers(1, &instances_);
        runtime_.reset();
    }

    // Asks for the size actually obtained, since a small display may not grant the requested one.
    // A larger window is fine: the smaller size is drawn into a corner of it.
    [[nodiscard]] bool fits(const Size& s) const {
        int w = 0, h = 0;
        window_.drawableSize(w, h);
        return w >= s.width && h >= s.height;
    }
    [[nodiscard]] const desktop::RenderLook& chosen() const { return chosen_; }

    // Lays the game out for the size (one frame, not timed) when it changes.
    void resize(const Size& s) {
        // Past the constructor, the game advances only here. Returning early for an unchanged size
        // keeps the scene frozen, so successive runs at one size draw the same moment whatever
        // their look.
        if (s.width == engine::Screen::width() && s.height == engine::Screen::height()) return;
        engine::Screen::setResolution(s.width, s.height);
        runtime_->step(1);
    }

    void drawScene(int look, const Size& s, bool hud) {
        desktop::SceneRenderer& r = renderer(look);
        engine::RenderWorld& world = engine::RenderWorld::current();
        engine::RenderStats& stats = world.stats();
        // The counter moves on before each draw and is shared with drawFlat(), so no two draws of
        // either kind carry the same frame number.
        stats.begin(++frame_);
        r.render(world, s.width, s.height, frame_, stats);
        if (hud) ui_.render(s.width, s.height, stats);
        // Waits until the drawing is complete; without it the timer could stop once the commands
        // were merely queued.
        glFinish();
    }

    void drawFlat(const Size& s) {
        engine::RenderWorld& world = engine::RenderWorld::current();
        ++frame_;
        // Binds the window itself and sets the state this pass relies on, because a scene renderer
        // may have run before it. The clear happens once, ahead of the camera loop, so all cameras
        // add to one image and share its depth.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, s.width, s.height);
        glClearColor(0.4f, 0.6f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        flat_.use();
        for (engine::Camera* camera : engine::Camera::allCameras()) {
            // Rebuilt for each camera on every draw, so the baseline's time includes making the
            // draw list as well as drawing it.
            builder_.build(world.renderers(), *camera, list_);
            if (list_.instances.empty()) continue;
            glBindBuffer(GL_ARRAY_BUFFER, instances_);
            // Respecifying the whole store lets the driver hand out fresh memory instead of
            // waiting for earlier draws that still read the old contents.
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(list_.instances.size() * sizeof(desktop::InstanceData)),
                         list_.instances.data(), GL_STREAM_DRAW);
            // Applied right to left, world to camera and then projection, matching the column
            // vectors in the shader. The matrix is already column-major, hence GL_FALSE for
            // transpose below.
            const engine::Matrix4x4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
            glUniformMatrix4fv(flat_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            // Opaque batches come first and write depth. Transparent ones then blend over them,
            // still tested against that depth but not writing it, so they are hidden behind solid
            // surfaces without hiding one another.
            for (bool transparent : {false, true}) {
                if (transparent) {
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    glDepthMask(GL_FALSE);
                }
                for (const desktop::Batch& b : list_.batches) {
                    if (b.transparent != transparent || !b.mesh) continue;
                    const desktop::GpuMeshCache::Entry& e = meshes_.bind(*b.mesh, frame_);
                    // A plain instanced draw starts reading at the beginning of the instance
                    // attributes, so these are pointed at the batch's own range. With first = 5
                    // and count = 3, instances 5, 6 and 7 are drawn. The mesh must be bound before
                    // this.
                    desktop::GpuMeshCache::bindInstances(instances_, b.first);
                    // A mirroring transform reverses the winding of triangles on screen. Without
                    // the switch, back-face culling would remove the visible side of mirrored
                    // meshes.
                    glFrontFace(b.mirrored ? GL_CCW : GL_CW);
                    glDrawElementsInstanced(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
                }
            }
            glDisable(GL_BLEND);
            // The next camera's opaque pass needs depth writes, and so does the next frame's
            // glClear, which leaves the depth buffer untouched while the mask is off.
            glDepthMask(GL_TRUE);
        }
        glBindVertexArray(0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glFinish();
    }

    // Writes what the last draw left in the window when TRIMLANDS_RENDER_BENCH_SHOTS names a folder.
    static void shoot(const Size& s, const std::string& run) {
        const char* dir = std::getenv("TRIMLANDS_RENDER_BENCH_SHOTS");
        if (!dir || !*dir) return;
        std::string name = run;
        // A slash would be taken as a subfolder.
        for (char& c : name)
            if (c == '/') c = '_';
        const std::string error =
            desktop::writePng(std::filesystem::path(dir) / (name + ".png"), desktop::captureFrame(s.width, s.height));
        if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    }

private:
    // Static because it runs while window_, the first member, is being initialised and no other
    // member exists yet.
    static desktop::WindowSettings settings() {
        desktop::WindowSettings w;
        w.title = "RenderBench";
        w.width = kSizes[1].width;
        w.height = kSizes[1].height;
        return w;
    }
    // Makes a look's renderer on first use and keeps it until the Stage ends. The benchmarks draw
    // once before their loops, which keeps this creation out of the timing.
    desktop::SceneRenderer& renderer(int look) {
        auto& r = renderers_[look];
        if (!r)
            r = std::make_unique<desktop::SceneRenderer>(textures_, text_, quads_,
                                                         look == kChosen ? chosen_ : kLooks[look].look);
        return *r;
    }

    // Declaration order is the order of construction and the reverse of destruction. The window
    // comes first because the GL objects below need its context, and quads_ must precede ui_,
    // which is built with it.
    desktop::Window window_;
    desktop::TextRenderer text_;
    desktop::TextureCache textures_;
    desktop::QuadBatch quads_;
    desktop::UiRenderer ui_;
    desktop::GlProgram flat_;
    desktop::RenderLook chosen_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::map<int, std::unique_ptr<desktop::SceneRenderer>> renderers_;
    desktop::GpuMeshCache meshes_;
    desktop::DrawListBuilder builder_;
    desktop::DrawList list_;
    unsigned int instances_ = 0;
    long long frame_ = 0;
};

// Points to the Stage local to main() and does not own it. It has to stay set until
// runWithRatios() returns, as both the benchmarks and the summary use it.
Stage* stage = nullptr;

// Arguments are look, width, height; the other two benchmarks take no look, so their width is at
// index 0.
void BM_Level1(benchmark::State& state) {
    const int look = static_cast<int>(state.range(0));
    const Size s{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
    stage->resize(s);
    stage->drawScene(look, s, false);  // first use: shaders, buffers
    for (auto _ : state) stage->drawScene(look, s, false);
    Stage::shoot(s, "level1_" + std::string(look == kChosen ? "chosen" : kLooks[look].name) + "_" + sizeName(s));
}

void BM_Level1WithHud(benchmark::State& state) {
    const Size s{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    stage->resize(s);
    stage->drawScene(kChosen, s, true);
    for (auto _ : state) stage->drawScene(kChosen, s, true);
    Stage::shoot(s, "level1_chosen_hud_" + sizeName(s));
}

void BM_Flat(benchmark::State& state) {
    const Size s{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    stage->resize(s);
    stage->drawFlat(s);
    for (auto _ : state) stage->drawFlat(s);
    Stage::shoot(s, "flat_" + sizeName(s));
}

void registerAll() {
    for (const Size& s : kSizes) {
        // Wall time is used because a software rasteriser may work on other threads, which the
        // calling thread's CPU time would miss.
        auto timed = [](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3);
        };
        timed(benchmark::RegisterBenchmark("BM_Flat", BM_Flat)->Args({s.width, s.height}));
        timed(benchmark::RegisterBenchmark("BM_Level1", BM_Level1)->Args({kChosen, s.width, s.height}));
        for (int i = 0; i < static_cast<int>(std::size(kLooks)); ++i)
            timed(benchmark::RegisterBenchmark("BM_Level1", BM_Level1)->Args({i, s.width, s.height}));
        timed(benchmark::RegisterBenchmark("BM_Level1WithHud", BM_Level1WithHud)->Args({s.width, s.height}));
    }
}

// Run names must match registerAll() exactly. For the first look at 540 x 960,
// render_level1_540x960_msaa4_4taps_vs_flat divides BM_Level1/0/540/960 by BM_Flat/540/960.
std::vector<bench::Ratio> ratios() {
    std::vector<bench::Ratio> r;
    for (const Size& s : kSizes) {
        const std::string flat = "BM_Flat/" + args(s);
        r.push_back({"render_level1_" + sizeName(s) + "_vs_flat", "BM_Level1/" + std::to_string(kChosen) + "/" + args(s), flat});
        for (int i = 0; i < static_cast<int>(std::size(kLooks)); ++i)
            r.push_back({"render_level1_" + sizeName(s) + "_" + kLooks[i].name + "_vs_flat",
                         "BM_Level1/" + std::to_string(i) + "/" + args(s), flat});
        r.push_back({"render_level1_" + sizeName(s) + "_with_hud_vs_flat", "BM_Level1WithHud/" + args(s), flat});
    }
    return r;
}

// Milliseconds and frames per second of every run.
class Summary : public bench::Collector {
public:
    void summary() override {
        std::printf("chosen here: %s\n", stage->chosen().describe().c_str());
        std::printf("%-12s %-22s %10s %8s\n", "size", "look", "ms/frame", "FPS");
        auto row = [&](const Size& s, const std::string& look, const std::string& run) {
            const double ms = median(run);
            // Rows without a positive time are left out, which also guards the division. The value
            // is taken as milliseconds, the unit set in registerAll(): 20 ms gives 50.0 frames per
            // second.
            if (ms > 0) std::printf("%-12s %-22s %10.2f %8.1f\n", sizeName(s).c_str(), look.c_str(), ms, 1000.0 / ms);
        };
        for (const Size& s : kSizes) {
            row(s, "flat baseline", "BM_Flat/" + args(s));
            row(s, "chosen", "BM_Level1/" + std::to_string(kChosen) + "/" + args(s));
            for (int i = 0; i < static_cast<int>(std::size(kLooks)); ++i)
                row(s, kLooks[i].name, "BM_Level1/" + std::to_string(i) + "/" + args(s));
            row(s, "chosen with HUD", "BM_Level1WithHud/" + args(s));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // SDL_VIDEODRIVER counts too, since it can select a video driver that needs neither X nor
    // Wayland.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::printf("SKIPPED: no display. Run it under a virtual X server: "
                    "xvfb-run -a -s \"-screen 0 1280x2048x24\" %s\n", argv[0]);
        return 0;
    }
    engine::Log::setConsoleOutput(false);
    desktop::FontFiles fonts;
    try {
        const desktop::FontLocator locator = desktop::FontLocator::system({});
        fonts.regular = locator.require("DejaVuSans.ttf");
        // The bold face is optional and falls back to an empty path, while trouble with the
        // regular one ends in the skip below.
        fonts.bold = locator.find("DejaVuSans-Bold.ttf").value_or(std::filesystem::path());
    } catch (const std::exception& e) {
        std::printf("SKIPPED: %s\n", e.what());
        return 0;
    }
    // The process id keeps simultaneous runs apart. Clearing the folder first removes what an
    // earlier process with the same id may have left, so the level starts from empty data.
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("trimlands-render-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dataDir);
    int status = 0;
    try {
        // Lives inside the try block, so on the normal path and after an exception the runtime is
        // gone before the data folder is removed at the end.
        Stage s(fonts, dataDir);
        stage = &s;
        for (const Size& size : kSizes)
            if (!s.fits(size)) {
                std::printf("SKIPPED: the display holds no %d x %d window. Run it under "
                            "xvfb-run -a -s \"-screen 0 1280x2048x24\" %s\n", size.width, size.height, argv[0]);
                stage = nullptr;
                std::filesystem::remove_all(dataDir);
                return 0;
            }
        registerAll();
        status = bench::runWithRatios<Summary>(argc, argv, ratios());
        stage = nullptr;
    } catch (const std::exception& e) {
        // An exception from building the Stage, for instance when no window can be made, lands
        // here and leaves status at 0.
        std::printf("SKIPPED: %s\n", e.what());
    }
    std::filesystem::remove_all(dataDir);
    return status;
}
