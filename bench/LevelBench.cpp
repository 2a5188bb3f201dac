// A level without a window: level 5 (the whole giant) played by the autoplay bot for its first
// five minutes of game time: 18,000 frames from the frame its scene is active (the start sequence,
// then cutting, selling, paying for pieces, building, upgrading), in fixed 60 fps steps, the way
// the headless runner plays. The whole level takes the bot about 25 minutes of game time; a fixed
// stretch keeps a pass short and its work the same in every pass.
//
// The figure is how many times faster than real time the game runs: game seconds simulated per
// second of wall time, per pass. Its "baseline" is real time itself, so unlike the other
// programs' ratios higher is better here:
//
//     RATIO level5_realtime_multiple <median> <min> <max>            the runtime's frames alone
//     RATIO level5_realtime_multiple_with_bot <median> <min> <max>   with the bot's look at the scene
//
// Every pass starts afresh (a new runtime, an empty data folder, the same seed), so every pass
// plays the same frames; where the bot stands after the last one is printed as a check. The
// launch, level 1's start and the load of level 5 are not timed. Level 5 is reached the way
// finishing level 4 reaches it: the saved level is set to 4 and the level manager loads the next.
//
// The data folder is memory-backed (/dev/shm) unless TRIMLANDS_BENCH_DATA_DIR names another
// parent folder: the game saves as it goes (the count of disk flushes per pass is printed), and on
// a shared disk the waits for those flushes swing the figure by a third; what a save costs is the
// save benchmark's subject. Point the variable at a disk folder to count the waits in.
//
// Also printed: the time per frame taken by each phase of the runtime's frame, measured by two
// modules that run first and last in every module phase.

#include "bench/BenchMain.h"

#include "app/bot/Bot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Random.h"
#include "game/flow/DataSO.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::filesystem::path dataParent() {
    if (const char* env = std::getenv("TRIMLANDS_BENCH_DATA_DIR")) return env;
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// --- Phases of a frame ---

enum Phase {
    kBot,          // the bot's look at the scene and its input (outside the runtime's frame)
    kInput,        // modules' input (touch events, UI events)
    kFixedUpdate,  // time, starts, components' fixedUpdate
    kPhysics,      // modules' fixed step: the physics step with its trigger and collision calls
    kUpdate,       // starts, components' update, routines
    kTweens,       // modules after the routines (tweens, animators, particles)
    kLateUpdate,   // components' lateUpdate
    kLateModules,  // modules' late update (camera blending, UI layout, sound)
    kRender,       // modules' render
    kEndOfFrame,   // end-of-frame routines (delayed saves), the preference store
    kCleanUp,      // destructions, scene loads, list compaction
    kPhaseCount
};
constexpr std::array<const char*, kPhaseCount> kPhaseNames = {
    "bot",    "input",       "fixedUpdate", "physics",    "update", "tweens",
    "lateUpdate", "late modules", "render", "end of frame", "clean-up"};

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
        on = true;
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
    void onLateUpdate() override { mark(kLateModules); }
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
    double tickSeconds = 0;  // the runtime's frames alone
    double loopSeconds = 0;  // the bot and the frames
    std::uint64_t flushes = 0;
    PhaseClock phases;
    std::string end;  // what the bot sees after the last frame
};

PassResult playLevel5(int pass) {
    const auto data = dataParent() / ("trimlands-level-bench-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(pass));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    PassResult result;
    {
        engine::RuntimeOptions o;
        o.assetsDir = assetsDir();
        o.dataDir = data;
        engine::Runtime rt(o);
        engine::Log::setConsoleOutput(false);
        // As in the headless runner: the mix is rendered in step with the frames and discarded.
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
        auto atLevel = [] {
            const engine::Scene* s = engine::Scenes::activeScene();
            return s && s->buildIndex() == kLevel - 1 && GameManager::instance();
        };
        for (int i = 0; i < 10 && !atLevel(); ++i) rt.tick(kFrameSeconds);
        if (!loadError.empty()) throw std::runtime_error(loadError);
        if (!atLevel()) throw std::runtime_error("level 5 did not load");

        bot::Bot autoplay;
        const std::uint64_t flushesBefore = engine::FileSystem::flushCount();
        g_phases = &result.phases;
        const auto begin = Clock::now();
        result.phases.mark(kBot);
        for (long long i = 0; i < kFrames; ++i) {
            autoplay.feed();
            result.phases.mark(kInput);
            const auto t0 = Clock::now();
            rt.tick(kFrameSeconds);
            const auto t1 = Clock::now();
            result.phases.mark(kBot);
            result.tickSeconds += std::chrono::duration<double>(t1 - t0).count();
        }
        result.loopSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        g_phases = nullptr;
        result.flushes = engine::FileSystem::flushCount() - flushesBefore;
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
    std::vector<std::string> ends;
    std::vector<std::uint64_t> flushes;
    std::array<double, kPhaseCount> phaseSeconds{};
    double tickSeconds = 0;
};
Passes g_passes;
int g_pass = 0;

void BM_Level5Autoplay(benchmark::State& state) {
    for (auto _ : state) {
        const PassResult r = playLevel5(g_pass++);
        const double gameSeconds = static_cast<double>(kFrames) * kFrameSeconds;
        state.SetIterationTime(r.tickSeconds);
        state.counters["x_realtime"] = gameSeconds / r.tickSeconds;
        state.counters["x_realtime_with_bot"] = gameSeconds / r.loopSeconds;
        state.counters["flushes"] = static_cast<double>(r.flushes);
        g_passes.multiple.push_back(gameSeconds / r.tickSeconds);
        g_passes.multipleWithBot.push_back(gameSeconds / r.loopSeconds);
        g_passes.ends.push_back(r.end);
        g_passes.flushes.push_back(r.flushes);
        for (int p = 0; p < kPhaseCount; ++p) g_passes.phaseSeconds[p] += r.phases.seconds[p];
        g_passes.tickSeconds += r.tickSeconds;
    }
}
BENCHMARK(BM_Level5Autoplay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void printMultiple(const char* name, std::vector<double> v) {
    if (v.empty()) return;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::printf("RATIO %s %.1f %.1f %.1f\n", name, bench::Collector::medianOf(v), *lo, *hi);
}

void printSummary() {
    if (g_passes.ends.empty()) return;
    bool same = true;
    for (const std::string& e : g_passes.ends) same = same && e == g_passes.ends.front();
    std::printf("level %d after %lld frames (%.0f s of game time): %s%s\n", kLevel, kFrames,
                static_cast<double>(kFrames) * kFrameSeconds, g_passes.ends.front().c_str(),
                same ? " (the same in every pass)" : " (NOT the same in every pass)");
    std::printf("data folder under %s: %llu disk flushes per pass\n", dataParent().c_str(),
                static_cast<unsigned long long>(g_passes.flushes.front()));
    const double frames = static_cast<double>(kFrames) * static_cast<double>(g_passes.ends.size());
    std::printf("time per frame, all passes (%% of the runtime's frame):\n");
    for (int p = 0; p < kPhaseCount; ++p) {
        const double us = 1e6 * g_passes.phaseSeconds[p] / frames;
        if (p == kBot)
            std::printf("  %-13s %8.2f us  (outside the frame: %.2f x the frame)\n", kPhaseNames[p], us,
                        g_passes.phaseSeconds[p] / g_passes.tickSeconds);
        else
            std::printf("  %-13s %8.2f us  %5.1f %%\n", kPhaseNames[p], us,
                        100.0 * g_passes.phaseSeconds[p] / g_passes.tickSeconds);
    }
    std::printf("  %-13s %8.2f us\n\n", "frame", 1e6 * g_passes.tickSeconds / frames);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::Collector collector;
    const int passes = bench::passCount();
    for (int p = 0; p < passes; ++p) benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("\n");
    printSummary();
    printMultiple("level5_realtime_multiple", g_passes.multiple);
    printMultiple("level5_realtime_multiple_with_bot", g_passes.multipleWithBot);
    std::fflush(stdout);
    return 0;
}
