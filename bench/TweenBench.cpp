// Cost per tween per frame of 10,000 running position tweens, against a plain loop over a
// contiguous array that eases the same values with the same curve and writes them to the same
// transforms, measured in the same run. A third run eases the values without writing them, to
// show how much of either is the transform write.
//
// Easing alone: 10,000 tweens of plain float values (each through its setter into an array)
// against a structure-of-arrays loop that eases the same values with the same curve into the
// same array.

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60;
constexpr Ease kEase = Ease::InOutSine;

Vector3 endOf(int i) { return {static_cast<float>(i % 100), 5.0f, static_cast<float>(i / 100)}; }

struct World {
    Runtime rt;
    std::vector<Transform*> transforms;
    World() {
        rt.timeState().fixedDeltaTime = 1000.0f;  // no fixed steps: only the frame is measured
        for (int i = 0; i < kCount; ++i) transforms.push_back(&rt.createObject("t").transform());
        rt.tick(kFrame);
    }
};

void BM_TweenEngine(benchmark::State& state) {
    World w;
    for (int i = 0; i < kCount; ++i)
        Tweens::doMove(*w.transforms[i], endOf(i), 1.0f + 0.001f * static_cast<float>(i % 500))
            .setEase(kEase)
            .setLoops(-1, LoopType::Yoyo);
    w.rt.tick(kFrame);  // every tween started
    for (auto _ : state) {
        w.rt.tick(kFrame);
        benchmark::DoNotOptimize(w.transforms[0]->localPosition());
    }
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same motion written by hand: start, end, time and direction in one contiguous array.
struct Plain {
    Transform* transform;
    Vector3 from, to;
    float elapsed, duration;
    bool backward;
};

template <bool kWrite>
void plainLoop(benchmark::State& state) {
    World w;
    std::vector<Plain> items;
    items.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        items.push_back({w.transforms[i], w.transforms[i]->position(), endOf(i), 0.0f,
                         1.0f + 0.001f * static_cast<float>(i % 500), false});
    std::vector<Vector3> out(kWrite ? 0 : kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            Plain& p = items[i];
            p.elapsed += kFrame;
            if (p.elapsed >= p.duration) {
                p.elapsed -= p.duration;
                p.backward = !p.backward;
            }
            const float t = p.elapsed / p.duration;
            const float e = Ease::evaluate(kEase, p.backward ? 1.0f - t : t);
            const Vector3 v = p.from + (p.to - p.from) * e;
            if constexpr (kWrite)
                p.transform->setPosition(v);
            else
                out[i] = v;
        }
        benchmark::DoNotOptimize(w.transforms[0]->localPosition());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainEasingLoop(benchmark::State& state) { plainLoop<true>(state); }
void BM_PlainEasingLoopNoWrite(benchmark::State& state) { plainLoop<false>(state); }

float durationOf(int i) { return 1.0f + 0.001f * static_cast<float>(i % 500); }
float valueEndOf(int i) { return static_cast<float>(i % 100) + 5.0f; }

void BM_TweenEngineValues(benchmark::State& state) {
    World w;
    std::vector<float> values(kCount, 0.0f);
    for (int i = 0; i < kCount; ++i) {
        float* v = &values[i];
        Tweens::to<float>([v] { return *v; }, [v](float x) { *v = x; }, valueEndOf(i), durationOf(i))
            .setEase(kEase)
            .setLoops(-1, LoopType::Yoyo);
    }
    w.rt.tick(kFrame);  // every tween started
    for (auto _ : state) {
        w.rt.tick(kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainEasingValues(benchmark::State& state) {
    World w;  // the same runtime around it, idle here
    std::vector<float> values(kCount, 0.0f), from(kCount, 0.0f), to(kCount), elapsed(kCount, 0.0f),
        duration(kCount);
    std::vector<std::uint8_t> backward(kCount, 0);
    for (int i = 0; i < kCount; ++i) to[i] = valueEndOf(i), duration[i] = durationOf(i);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            float e = elapsed[i] + kFrame;
            if (e >= duration[i]) {
                e -= duration[i];
                backward[i] ^= 1;
            }
            elapsed[i] = e;
            const float t = e / duration[i];
            const float k = Ease::evaluate(kEase, backward[i] ? 1.0f - t : t);
            values[i] = from[i] + (to[i] - from[i]) * k;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_TweenEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEasingLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEasingLoopNoWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenEngineValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEasingValues)->Unit(benchmark::kMicrosecond);

}  // namespace

TRIMLANDS_BENCH_RATIOS({{"tweens_10k_with_transform_writes", "BM_TweenEngine", "BM_PlainEasingLoop"},
                        {"tweens_10k_easing_only", "BM_TweenEngineValues", "BM_PlainEasingValues"}})
