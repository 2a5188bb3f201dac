// Cost per component per frame of the runtime's update loop against a plain loop of virtual
// calls over the same objects, measured in the same run.

#include "engine/core/Runtime.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void update() override { angle += 0.5f; }
};

constexpr int kCount = 10000;

struct World {
    engine::Runtime rt;
    std::vector<Spinner*> spinners;
    World() {
        rt.timeState().fixedDeltaTime = 1000.0f;  // no fixed steps: only the frame loop is measured
        for (int i = 0; i < kCount; ++i) spinners.push_back(&rt.createObject("s").addComponent<Spinner>());
        rt.tick(1.0f / 60);  // start everything
    }
};

void BM_RuntimeFrame(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        w.rt.tick(1.0f / 60);
        benchmark::DoNotOptimize(w.spinners[0]->angle);
    }
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    World w;
    std::vector<engine::Component*> list(w.spinners.begin(), w.spinners.end());
    for (auto _ : state) {
        for (engine::Component* c : list) c->update();
        benchmark::DoNotOptimize(w.spinners[0]->angle);
    }
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

TRIMLANDS_BENCH_RATIOS({{"frame_loop_per_component", "BM_RuntimeFrame", "BM_PlainVirtualLoop"}})
