// Whole levels without a window: the five levels (from the back alone to the whole giant), each
// played by the autoplay bot from its start state to the frame the next button shows, in fixed
// 60 fps steps, the way the headless runner plays. Level 1 starts from the launch on an empty
// data folder; the later levels are reached the way finishing the level before reaches them (the
// saved level is set one lower and the level manager loads the next).
//
// The figure is how many times faster than real time a level runs: the game time it takes over
// the CPU time of its frames and the bot's work on one core. Its "baseline" is real time itself,
// so unlike the other programs' ratios higher is better here. Also the bot's share of the loop
// (bot / (bot + frames)):
//
//     RATIO level_<n>_vs_real_time <median> <min> <max>
//     RATIO level_<n>_bot_share <median> <min> <max>
//
// Every pass starts afresh (a new runtime, an empty data folder, the same seed), so every pass
// plays the same frames: the frames each level took are printed, with a check that all passes
// agree. The launch and the load of the level are not timed.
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

#include <time.h>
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

constexpr std::array<int, 5> kLevels = {1, 2, 3, 4, 5};
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr std::uint32_t kSeed = 5;
// A level not done in this many frames fails the pass (the bot is stuck).
constexpr long long kMaxFrames = 400000;

// CPU time of this thread, in seconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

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
    long long frames = 0;     // frames from the level's first to the one where next shows
    double cpuSeconds = 0;    // CPU time of the bot and the frames
    double botSeconds = 0;    // wall time in the bot
    double tickSeconds = 0;   // wall time in the runtime's frames
    std::uint64_t flushes = 0;
    int giveUps = 0;
    PhaseClock phases;
};

PassResult playLevel(int level, int pass) {
    const auto data = dataParent() / ("trimlands-level-bench-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(level) + "-" + std::to_string(pass));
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

        // The launch: level 1 starts; for a later level, on to it as if the one before had just
        // been finished.
        for (int i = 0; i < 10 && !LevelManager::instance(); ++i) rt.tick(kFrameSeconds);
        auto* saved = dynamic_cast<DataSO*>(engine::AssetDatabase::current().load("data/DataSO"));
        if (!LevelManager::instance() || !saved) throw std::runtime_error("level 1 did not start");
        if (level > 1) {
            saved->level = level - 1;
            LevelManager::instance()->LoadNextLevel();
        }
        auto atLevel = [level] {
            const engine::Scene* s = engine::Scenes::activeScene();
            return s && s->buildIndex() == level - 1 && GameManager::instance();
        };
        for (int i = 0; i < 10 && !atLevel(); ++i) rt.tick(kFrameSeconds);
        if (!loadError.empty()) throw std::runtime_error(loadError);
        if (!atLevel()) throw std::runtime_error("level " + std::to_string(level) + " did not load");

        bot::Bot autoplay;
        const std::uint64_t flushesBefore = engine::FileSystem::flushCount();
        g_phases = &result.phases;
        const double cpuBegin = cpuSeconds();
        result.phases.mark(kBot);
        while (result.frames < kMaxFrames) {
            const auto b0 = Clock::now();
            autoplay.feed();
            const auto b1 = Clock::now();
            result.botSeconds += std::chrono::duration<double>(b1 - b0).count();
            if (autoplay.levelsCleared() > 0) break;  // next shows: the level is done
            result.phases.mark(kInput);
            rt.tick(kFrameSeconds);
            const auto t1 = Clock::now();
            result.phases.mark(kBot);
            result.tickSeconds += std::chrono::duration<double>(t1 - b1).count();
            ++result.frames;
        }
        result.cpuSeconds = cpuSeconds() - cpuBegin;
        g_phases = nullptr;
        result.flushes = engine::FileSystem::flushCount() - flushesBefore;
        result.giveUps = autoplay.giveUps();
        if (autoplay.levelsCleared() == 0)
            throw std::runtime_error("level " + std::to_string(level) + " not done in " +
                                     std::to_string(kMaxFrames) + " frames: " + autoplay.describe());
        rt.quit();
    }
    std::filesystem::remove_all(data);
    return result;
}

// --- Report ---

struct Passes {
    std::vector<double> multiple, botShare;
    std::vector<long long> frames;
    std::vector<std::uint64_t> flushes;
    std::vector<int> giveUps;
    std::array<double, kPhaseCount> phaseSeconds{};
    double tickSeconds = 0;
    long long allFrames = 0;
};
std::array<Passes, kLevels.size()> g_passes;
int g_pass = 0;

void BM_Level(benchmark::State& state) {
    const size_t which = static_cast<size_t>(state.range(0));
    const int level = kLevels[which];
    for (auto _ : state) {
        const PassResult r = playLevel(level, g_pass++);
        const double gameSeconds = static_cast<double>(r.frames) * kFrameSeconds;
        Passes& p = g_passes[which];
        state.SetIterationTime(r.cpuSeconds);
        state.counters["frames"] = static_cast<double>(r.frames);
        state.counters["x_realtime"] = gameSeconds / r.cpuSeconds;
        state.counters["bot_share"] = r.botSeconds / (r.botSeconds + r.tickSeconds);
        p.multiple.push_back(gameSeconds / r.cpuSeconds);
        p.botShare.push_back(r.botSeconds / (r.botSeconds + r.tickSeconds));
        p.frames.push_back(r.frames);
        p.flushes.push_back(r.flushes);
        p.giveUps.push_back(r.giveUps);
        for (int i = 0; i < kPhaseCount; ++i) p.phaseSeconds[i] += r.phases.seconds[i];
        p.tickSeconds += r.tickSeconds;
        p.allFrames += r.frames;
    }
}
BENCHMARK(BM_Level)->DenseRange(0, kLevels.size() - 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void printRatio(const std::string& name, std::vector<double> v, const char* format) {
    if (v.empty()) return;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const std::string line = "RATIO %s " + std::string(format) + " " + format + " " + format + "\n";
    std::printf(line.c_str(), name.c_str(), bench::Collector::medianOf(v), *lo, *hi);
}

void printSummary(size_t which) {
    const Passes& p = g_passes[which];
    if (p.frames.empty()) return;
    const bool same = std::all_of(p.frames.begin(), p.frames.end(), [&](long long f) { return f == p.frames.front(); });
    std::printf("level %d: done in %lld frames (%.0f s of game time)%s, %d give-ups, %llu disk flushes per pass "
                "(data folder under %s)\n",
                kLevels[which], p.frames.front(), static_cast<double>(p.frames.front()) * kFrameSeconds,
                same ? ", the same in every pass" : ", NOT the same in every pass", p.giveUps.front(),
                static_cast<unsigned long long>(p.flushes.front()), dataParent().c_str());
    const double frames = static_cast<double>(p.allFrames);
    std::printf("  time per frame, all passes (%% of the runtime's frame):\n");
    for (int i = 0; i < kPhaseCount; ++i) {
        const double us = 1e6 * p.phaseSeconds[i] / frames;
        if (i == kBot)
            std::printf("    %-13s %8.2f us  (outside the frame: %.3f x the frame)\n", kPhaseNames[i], us,
                        p.phaseSeconds[i] / p.tickSeconds);
        else
            std::printf("    %-13s %8.2f us  %5.1f %%\n", kPhaseNames[i], us, 100.0 * p.phaseSeconds[i] / p.tickSeconds);
    }
    std::printf("    %-13s %8.2f us\n\n", "frame", 1e6 * p.tickSeconds / frames);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::Collector collector;
    const int passes = bench::passCount();
    for (int p = 0; p < passes; ++p) benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("\n");
    for (size_t i = 0; i < kLevels.size(); ++i) printSummary(i);
    for (size_t i = 0; i < kLevels.size(); ++i) {
        const std::string n = std::to_string(kLevels[i]);
        printRatio("level_" + n + "_vs_real_time", g_passes[i].multiple, "%.1f");
        printRatio("level_" + n + "_bot_share", g_passes[i].botShare, "%.4f");
    }
    std::fflush(stdout);
    return 0;
}
