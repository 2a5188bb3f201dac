// A level without a window: level 5 (the whole giant) played by the autoplay bot for its first
// five minutes of game time (18,000 frames, from the frame its scene is active: the start
// sequence, then cutting, selling, paying for pieces, upgrading), in fixed 60 fps steps of game
// time, the way the headless runner plays. (The whole level takes the bot 25 minutes of game time;
// a fixed stretch keeps a pass short and its work the same from pass to pass.) The figure is how many times faster than real time the game runs:
//
//     RATIO level5_realtime_multiple <median> <min> <max>
//
// (game seconds simulated per wall second, per pass). Its "baseline" is real time itself, so
// here higher is better, unlike the other programs' ratios. A second line counts the bot's own
// work too, as a headless autoplay pays it:
//
//     RATIO level5_realtime_multiple_with_bot <median> <min> <max>
//
// Every pass starts afresh (new runtime, empty data folder, the same seed), so every pass plays
// the same frames; where the bot stands at the end is printed as a check. The launch, level 1's start and the
// load of level 5 are not timed. Level 5 is reached the way finishing level 4 reaches it: the
// saved level is set to 4 and the level manager loads the next one.
//
// Also printed: the share of a frame taken by each phase of the runtime's frame, measured by two
// modules that run first and last in every module phase.

#include "bench/BenchMain.h"

#include "app/bot/Bot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "game/flow/DataSO.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLevel = 5;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr std::uint32_t kSeed = 5;
constexpr long long kFrames = 18000;

std::filesystem::path assetsDir() {
    if (const char* env = std::getenv("TRIMLANDS_ASSETS")) return env;
    return std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets";
}

// --- Phases of a frame ---

enum Phase {
    kBot,          // the bot's look at the scene and its input
    kInput,        // modules' input (touch events, UI events)
    kFixedUpdate,  // time, starts, components' fixedUpdate
    kPhysics,      // modules' fixed step (the physics step and its trigger and collision calls)
    kUpdate,       // starts, components' update, routines
    kTweens,       // modules after the routines (tweens, delayed calls)
    kLateUpdate,   // components' lateUpdate
    kCameras,      // modules' late update (camera blending)
    kRender,       // modules' render (UI layout, sound mixing)
    kEndOfFrame,   // end-of-frame routines, the preference store
    kCleanUp,      // destructions, scene loads, list compaction
    kPhaseCount
};
constexpr std::array<const char*, kPhaseCount> kPhaseNames = {
    "bot", "input", "fixedUpdate", "physics", "update", "tweens", "lateUpdate", "cameras", "render", "endOfFrame",
    "cleanUp"};

// Time is charged to the phase that was running since the last mark.
struct PhaseClock {
    std::array<double, kPhaseCount> seconds{};
    Clock::time_point last;
    Phase current = kBot;
    bool on = false;

    void mark(Phase next) {
        const auto now = Clock::now();
        if (on) seconds[current] += std::chrono::duration<double>(now - last).count();
        last = now;
        current = next;
    }
};
PhaseClock* g_phases = nullptr;

void mark(Phase next) {
    if (g_phases) g_phases->mark(next);
}

// Runs first in every module phase (after the routine scheduler, which has the lowest order).
class PhaseStart : public engine::RuntimeModule {
public:
    void onInput() override { mark(kInput); }
    void onFixedStep() override { mark(kPhysics); }
    void onAfterRoutines() override { mark(kTweens); }
    void onLateUpdate() override { mark(kCameras); }
    void onRender() override { mark(kRender); }
    void onEndOfFrame() override { mark(kEndOfFrame); }
    [[nodiscard]] int order() const override { return INT_MIN + 1; }
};

// Runs last in every module phase: what follows belongs to the next phase of the frame. After the
// input and after each fixed step, the time state says whether a fixed step comes next.
class PhaseEnd : public engine::RuntimeModule {
public:
    void onInput() override {
        const engine::TimeState& t = engine::Runtime::current().timeState();
        const double advance = std::min(kFrameSeconds, t.maximumDeltaTime) * t.timeScale;
        mark(t.fixedAccumulator + advance + 1e-9 >= t.fixedDeltaTime ? kFixedUpdate : kUpdate);
    }
    void onFixedStep() override {
        const engine::TimeState& t = engine::Runtime::current().timeState();
        mark(t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime ? kFixedUpdate : kUpdate);
    }
    void onAfterRoutines() override { mark(kLateUpdate); }
    void onLateUpdate() override { mark(kRender); }
    void onRender() override { mark(kEndOfFrame); }
    void onEndOfFrame() override { mark(kCleanUp); }
    [[nodiscard]] int order() const override { return INT_MAX; }
};

// --- One pass ---

struct PassResult {
    long long frames = 0;
    double tickSeconds = 0;  // the runtime's frames alone
    double loopSeconds = 0;  // the bot and the frames
    PhaseClock phases;
    std::string end;  // the bot's view after the last frame
};

PassResult playLevel5(int pass) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("trimlands-level-bench-" + std::to_string(::getpid()) + "-" + std::to_string(pass));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    PassResult result;
    {
        engine::RuntimeOptions o;
        o.assetsDir = assetsDir();
        o.dataDir = data;
        engine::Runtime rt(o);
        engine::Log::setConsoleOutput(false);
        engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
        engine::Random::initState(static_cast<int>(kSeed));
        rt.module<PhaseStart>();
        rt.module<PhaseEnd>();
        std::string loadError;
        rt.onLoadError = [&](const std::string& m) { loadError = m; };
        engine::Scenes::load(0);

        // The launch: level 1 starts; then on to level 5 as if level 4 had just been finished.
        for (int i = 0; i < 10 && !LevelManager::instance(); ++i) rt.tick(kFrameSeconds);
        auto* saved = dynamic_cast<DataSO*>(engine::AssetDatabase::current().load("data/DataSO"));
        if (!LevelManager::instance() || !saved) throw std::runtime_error("level 1 did not start");
        saved->level = kLevel - 1;
        LevelManager::instance()->LoadNextLevel();
        for (int i = 0; i < 10; ++i) {
            rt.tick(kFrameSeconds);
            const engine::Scene* s = engine::Scenes::activeScene();
            if (s && s->buildIndex() == kLevel - 1 && GameManager::instance()) break;
        }
        const engine::Scene* s = engine::Scenes::activeScene();
        if (!loadError.empty()) throw std::runtime_error(loadError);
        if (!s || s->buildIndex() != kLevel - 1 || !GameManager::instance())
            throw std::runtime_error("level 5 did not load");

        bot::Bot autoplay;
        g_phases = &result.phases;
        const auto begin = Clock::now();
        for (; result.frames < kFrames; ++result.frames) {
            result.phases.mark(kBot);
            result.phases.on = true;
            autoplay.feed();
            const auto t0 = Clock::now();
            result.phases.mark(kInput);
            rt.tick(kFrameSeconds);
            result.phases.mark(kBot);
            result.tickSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        result.loopSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        result.phases.mark(kBot);
        g_phases = nullptr;
        result.end = autoplay.describe();
        result.end = result.end.substr(result.end.find(':') + 2);  // without the frame number
        rt.quit();
    }
    std::filesystem::remove_all(data);
    return result;
}

// --- Report ---

struct Passes {
    std::vector<double> multiple, multipleWithBot;
    std::vector<long long> frames;
    std::vector<std::string> ends;
    std::array<double, kPhaseCount> phaseSeconds{};
    double loopSeconds = 0;
};
Passes g_passes;
int g_pass = 0;

void BM_Level5Autoplay(benchmark::State& state) {
    for (auto _ : state) {
        const PassResult r = playLevel5(g_pass++);
        const double gameSeconds = static_cast<double>(r.frames) * kFrameSeconds;
        state.SetIterationTime(r.tickSeconds);
        state.counters["x_realtime"] = gameSeconds / r.tickSeconds;
        state.counters["x_realtime_with_bot"] = gameSeconds / r.loopSeconds;
        g_passes.multiple.push_back(gameSeconds / r.tickSeconds);
        g_passes.multipleWithBot.push_back(gameSeconds / r.loopSeconds);
        g_passes.frames.push_back(r.frames);
        g_passes.ends.push_back(r.end);
        for (int p = 0; p < kPhaseCount; ++p) g_passes.phaseSeconds[p] += r.phases.seconds[p];
        g_passes.loopSeconds += r.loopSeconds;
    }
}
BENCHMARK(BM_Level5Autoplay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void printMultiple(const char* name, std::vector<double> v) {
    if (v.empty()) return;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::printf("RATIO %s %.1f %.1f %.1f\n", name, bench::Collector::medianOf(v), *lo, *hi);
}

class LevelSummary : public bench::Collector {
public:
    void summary() override {
        if (g_passes.frames.empty()) return;
        bool same = true;
        for (const std::string& e : g_passes.ends) same = same && e == g_passes.ends.front();
        std::printf("level %d after %lld frames (%.0f s of game time): %s%s\n", kLevel, g_passes.frames.front(),
                    static_cast<double>(g_passes.frames.front()) * kFrameSeconds, g_passes.ends.front().c_str(),
                    same ? " (the same in every pass)" : " (NOT the same in every pass)");
        std::printf("share of a frame (bot included), all passes:\n");
        for (int p = 0; p < kPhaseCount; ++p)
            std::printf("  %-12s %5.1f %%  %7.2f us per frame\n", kPhaseNames[p],
                        100.0 * g_passes.phaseSeconds[p] / g_passes.loopSeconds,
                        1e6 * g_passes.phaseSeconds[p] /
                            static_cast<double>(g_passes.frames.front() * static_cast<long long>(g_passes.frames.size())));
        std::printf("\n");
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    LevelSummary collector;
    const int passes = bench::passCount();
    for (int p = 0; p < passes; ++p) benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("\n");
    collector.summary();
    printMultiple("level5_realtime_multiple", g_passes.multiple);
    printMultiple("level5_realtime_multiple_with_bot", g_passes.multipleWithBot);
    std::fflush(stdout);
    return 0;
}
