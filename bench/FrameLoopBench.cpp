// Cost per component per frame of the runtime's update loop against a plain loop of virtual
// calls over the same objects, and of a transform write (setPosition) against the same write
// done inline on a plain struct with the same bookkeeping (a new stamp, the dirty flag), measured
// in the same run.

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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
    explicit World(int count = kCount) {
        rt.timeState().fixedDeltaTime = 1000.0f;  // no fixed steps: only the frame loop is measured
        for (int i = 0; i < count; ++i) spinners.push_back(&rt.createObject("s").addComponent<Spinner>());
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

engine::Vector3 placeOf(int i, int frame) {
    return {static_cast<float>(i % 100), static_cast<float>(frame & 63), static_cast<float>(i / 100)};
}

// Writes to `count` transforms per iteration: 1,000 stay in the caches, 10,000 objects do not.
void BM_SetPosition(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World w(count);
    std::vector<engine::Transform*> list;
    for (Spinner* s : w.spinners) list.push_back(&s->transform());
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < count; ++i) list[i]->setPosition(placeOf(i, frame));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(list[0]->localPosition());
    state.counters["ns_per_write"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What a transform holds, written in place: the position, a new stamp and the dirty flag. The
// stamps come from one counter for all, as a transform's do (a version compares across objects).
std::uint64_t g_plainStamps = 0;

struct PlainTransform {
    engine::Vector3 position{0};
    engine::Quaternion rotation{1, 0, 0, 0};
    engine::Vector3 scale{1};
    engine::Matrix4x4 world{1};
    bool dirty = true;
    std::uint64_t stamp = 0;
};

void BM_PlainTransformWrite(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<PlainTransform> list(count);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < count; ++i) {
            PlainTransform& t = list[i];
            t.position = placeOf(i, frame);
            t.stamp = ++g_plainStamps;
            t.dirty = true;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(list[0].position);
    state.counters["ns_per_write"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetPosition)->Arg(1000)->Arg(kCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformWrite)->Arg(1000)->Arg(kCount)->Unit(benchmark::kMicrosecond);

}  // namespace

TRIMLANDS_BENCH_RATIOS({{"frame_loop_per_component", "BM_RuntimeFrame", "BM_PlainVirtualLoop"},
                        {"transform_set_position_1k", "BM_SetPosition/1000", "BM_PlainTransformWrite/1000"},
                        {"transform_set_position_10k", "BM_SetPosition/10000", "BM_PlainTransformWrite/10000"}})
