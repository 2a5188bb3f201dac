// A frame of play on the harvest field: the vehicle steered in wide curves for 600 frames over a
// terrain covered with N tufts (cutting, throwing, stacking as it goes), against the same
// scene's frame without tufts. What the tufts cost should come from the ones near the vehicle.
//
// Also: the same density of tufts on a field that grows with their number, and the vehicle
// standing among 5,000 tufts (none under it). Prints per-frame times and, over the
// repetitions, the median of the per-repetition ratios:
//   RATIO harvest_5000_tufts_vs_empty <median> <min> <max>
//   RATIO harvest_growth_500_to_5000 <median> <min> <max>

#include "bench/BenchMain.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Random.h"
#include "engine/platform/Screen.h"
#include "game/harvest/GroundTouchCheck.h"
#include "game/harvest/HairCut.h"
#include "game/harvest/ProceduralTerrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 600;
// Tufts per square unit when the field grows with them (a level's density).
constexpr float kSpreadDensity = 0.5f;

std::filesystem::path assetsDir() {
    if (const char* env = std::getenv("TRIMLANDS_ASSETS")) return env;
    return std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets";
}

struct Field {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "trimlands-harvest-bench";
    std::unique_ptr<engine::Runtime> rt;

    // clearing: no tuft within this distance of the vehicle's start. sizedFor > 0: the terrain is
    // resized so that this many tufts cover it at kSpreadDensity per square unit.
    explicit Field(int tufts, float clearing = 0, int sizedFor = 0) {
        std::filesystem::create_directories(data);
        engine::RuntimeOptions o;
        o.assetsDir = assetsDir();
        o.dataDir = data;
        rt = std::make_unique<engine::Runtime>(o);
        engine::Log::setConsoleOutput(false);
        std::ifstream in(assetsDir() / "scenes/HarvestField.json");
        std::stringstream text;
        text << in.rdbuf();
        engine::Scenes::loadFromText(text.str(), "scenes/HarvestField.json");
        rt->step(2);
        // The authored tufts make way for N copies of the first, on a jittered grid.
        std::vector<HairCut*> authored = rt->findObjectsOfType<HairCut>();
        const engine::SceneObject& original = authored.front()->sceneObject();
        auto* terrain = rt->find("Ground")->getComponent<ProceduralTerrain>();
        float extent = terrain->size.x - 4.0f;
        if (sizedFor > 0) {
            extent = std::sqrt(static_cast<float>(sizedFor) / kSpreadDensity);
            terrain->size = engine::Vector2(extent + 4.0f);
            terrain->cellsX = terrain->cellsZ = static_cast<int>(extent + 4.0f);
            terrain->rebuild();
        }
        const engine::Vector3 start = rt->find("Vehicle")->transform().position();
        engine::Random::initState(7);
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tufts))));
        const float cell = side > 0 ? extent / static_cast<float>(side) : 0;
        for (int i = 0; i < tufts; ++i) {
            const float x =
                -extent / 2 + cell * (static_cast<float>(i % side) + engine::Random::range(0.2f, 0.8f));
            const float z =
                -extent / 2 + cell * (static_cast<float>(i / side) + engine::Random::range(0.2f, 0.8f));
            const engine::Vector3 at(x, terrain->heightAt(x, z) + 0.3f, z);
            if (engine::math::distance(at, start) < clearing) continue;
            engine::instantiate(original, at, original.transform().rotation());
        }
        for (HairCut* t : authored) engine::destroyImmediate(t->sceneObject());
        rt->step(1);
    }
    ~Field() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    [[nodiscard]] int pieces() const {
        return static_cast<int>(rt->findObjectsOfType<GroundTouchCheck>().size());
    }
    // The vehicle stands; nothing is cut.
    void idle() {
        for (int f = 0; f < kFrames; ++f) rt->tick(1.0f / 60.0f);
    }
    // The finger steers in a slow circle from the lower middle of the screen.
    void play() {
        const engine::Vector2 press(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.3f);
        engine::Input::pushTouch(0, engine::TouchPhase::Began, press);
        rt->step(1);
        for (int f = 0; f < kFrames; ++f) {
            const float a = 0.004f * static_cast<float>(f);
            engine::Input::pushTouch(0, engine::TouchPhase::Moved,
                                     press + engine::Vector2(std::sin(a), std::cos(a)) * 300.0f);
            rt->tick(1.0f / 60.0f);
        }
        engine::Input::pushTouch(0, engine::TouchPhase::Ended, press);
    }
};

void BM_HarvestFrame(benchmark::State& state) {
    for (auto _ : state) {
        Field field(static_cast<int>(state.range(0)));
        const auto t0 = std::chrono::steady_clock::now();
        field.play();
        const auto t1 = std::chrono::steady_clock::now();
        state.counters["pieces_thrown"] = field.pieces();
        // Seconds per frame: the report's time unit then reads as per-frame time.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kFrames);
    }
}

// The same density of tufts on a field that grows with their number: what far tufts cost.
// Arguments: tufts, and the tuft count the field is sized for (0 tufts: that field bare).
void BM_HarvestSpread(benchmark::State& state) {
    for (auto _ : state) {
        Field field(static_cast<int>(state.range(0)), 0, static_cast<int>(state.range(1)));
        const auto t0 = std::chrono::steady_clock::now();
        field.play();
        const auto t1 = std::chrono::steady_clock::now();
        state.counters["pieces_thrown"] = field.pieces();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kFrames);
    }
}

BENCHMARK(BM_HarvestSpread)
    ->Args({0, 5000})
    ->Args({500, 500})
    ->Args({5000, 5000})
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_HarvestIdle(benchmark::State& state) {
    for (auto _ : state) {
        Field field(static_cast<int>(state.range(0)), 5.0f);
        const auto t0 = std::chrono::steady_clock::now();
        field.idle();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kFrames);
    }
}

BENCHMARK(BM_HarvestIdle)
    ->Arg(0)
    ->Arg(5000)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_HarvestFrame)
    ->Arg(0)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(1)
    ->Repetitions(7)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Pairs the repetitions of each tuft count by their index and prints the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override { return ConsoleReporter::ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const long tufts = std::stol(name.substr(slash + 1));
            Times& into = name.rfind("BM_HarvestIdle", 0) == 0     ? idle_
                          : name.rfind("BM_HarvestSpread", 0) == 0 ? spread_
                                                                   : times_;
            into[tufts].push_back(r.GetAdjustedRealTime());
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nmicroseconds per frame (median of the repetitions):");
        for (auto& [n, t] : times_) std::printf("  %ld tufts %.1f", n, median(t));
        std::printf("\n");
        std::printf("same density on a growing field:");
        for (auto& [n, t] : spread_) std::printf("  %ld tufts %.1f", n, median(t));
        std::printf("\nstanding still:");
        for (auto& [n, t] : idle_) std::printf("  %ld tufts %.1f", n, median(t));
        std::printf("\n");
        ratio(times_, "harvest_5000_tufts_vs_empty", 5000, 0);
        ratio(times_, "harvest_500_tufts_vs_empty", 500, 0);
        ratio(times_, "harvest_growth_500_to_5000", 5000, 500);
        ratio(spread_, "harvest_5000_tufts_vs_empty_same_density", 5000, 0);
        ratio(spread_, "harvest_growth_500_to_5000_same_density", 5000, 500);
        ratio(idle_, "harvest_standing_5000_tufts_vs_empty", 5000, 0);
    }

private:
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    }
    using Times = std::map<long, std::vector<double>>;
    static void ratio(Times& times, const char* label, long a, long b) {
        if (!times.count(a) || !times.count(b)) return;
        std::vector<double> r;
        for (size_t i = 0; i < std::min(times[a].size(), times[b].size()); ++i)
            r.push_back(times[a][i] / times[b][i]);
        if (r.empty()) return;
        std::printf("RATIO %s %.3f %.3f %.3f\n", label, median(r), *std::min_element(r.begin(), r.end()),
                    *std::max_element(r.begin(), r.end()));
    }
    Times times_, idle_, spread_;
};

}  // namespace

TRIMLANDS_BENCH_MAIN(RatioReporter)
