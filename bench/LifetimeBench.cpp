// Lifetime cost: N objects are made, each with a component that starts a routine and registers two
// dispatcher listeners when it is enabled (and removes them when it is disabled), a frame runs,
// all N are destroyed, and a frame runs again. Compared, per object, with a plain baseline that does
// the same bookkeeping with vectors and swap-removal (no hooks, no identities, no coroutines), and
// with itself at N = 2k to show how the cost per object grows with N (ideally flat).
//
// Times are per object (manual timing), so runs of different N compare directly. Prints RATIO
// lines lifetime_vs_plain_<N> and lifetime_per_object_<N>_vs_2k, and destroy_roots_per_object_16k_vs_2k
// for roots destroyed one at a time.

#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::EventHandler;

Dispatcher* g_dispatcher = nullptr;

void perObject(benchmark::State& state, std::chrono::steady_clock::time_point begin, int n) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(took.count() / n);
}

struct Mortal : engine::Component {
    long long coins = 0;
    void onCoin(engine::Object*, Event<int>& e) { coins += e.data(); }
    void onLevel(engine::Object*, Event<int>& e) { coins -= e.data(); }
    void onEnable() override {
        g_dispatcher->add("UPDATE_COIN", sceneObject(), EventHandler<int>(this, &Mortal::onCoin));
        g_dispatcher->add("LEVEL", sceneObject(), EventHandler<int>(this, &Mortal::onLevel));
        startRoutine(wait());
    }
    void onDisable() override {
        g_dispatcher->remove("UPDATE_COIN", sceneObject(), EventHandler<int>(this, &Mortal::onCoin));
        g_dispatcher->remove("LEVEL", sceneObject(), EventHandler<int>(this, &Mortal::onLevel));
    }
    engine::Routine wait() { co_await engine::seconds(1000.0f); }
};

void BM_Lifetime(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Runtime rt;
    g_dispatcher = &rt.createObject("Dispatcher").addComponent<Dispatcher>();
    std::vector<engine::SceneObject*> objects(static_cast<size_t>(n));
    auto cycle = [&] {
        for (int i = 0; i < n; ++i) {
            objects[i] = &rt.createObject("mortal");
            objects[i]->addComponent<Mortal>();
        }
        rt.tick(1.0f / 60);
        for (engine::SceneObject* o : objects) engine::destroy(o);
        rt.tick(1.0f / 60);
    };
    cycle();  // warm up: the runtime's lists and tables reach their size
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        cycle();
        perObject(state, begin, n);
    }
    g_dispatcher = nullptr;
}

// The same bookkeeping by hand: two handler lists and a timer list with swap-removal.
struct PlainWorld {
    struct Slot {
        std::function<void(int)> fn;
        int* back;  // the owner's record of where this entry is
    };
    std::vector<Slot> coin, level;
    struct Timer {
        double at;
        int* back;
    };
    std::vector<Timer> timers;
    template <class V>
    static void eraseAt(V& v, int i) {
        v[i] = std::move(v.back());
        *v[i].back = i;
        v.pop_back();
    }
};
struct PlainMortal {
    long long coins = 0;
    int coinAt = -1, levelAt = -1, timerAt = -1;
};

void BM_Plain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlainWorld w;
    std::vector<std::unique_ptr<PlainMortal>> objects(static_cast<size_t>(n));
    w.coin.reserve(static_cast<size_t>(n));
    w.level.reserve(static_cast<size_t>(n));
    w.timers.reserve(static_cast<size_t>(n));
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            auto m = std::make_unique<PlainMortal>();
            PlainMortal* p = m.get();
            p->coinAt = static_cast<int>(w.coin.size());
            w.coin.push_back({[p](int v) { p->coins += v; }, &p->coinAt});
            p->levelAt = static_cast<int>(w.level.size());
            w.level.push_back({[p](int v) { p->coins -= v; }, &p->levelAt});
            p->timerAt = static_cast<int>(w.timers.size());
            w.timers.push_back({1000.0, &p->timerAt});
            objects[i] = std::move(m);
        }
        for (auto& m : objects) {
            PlainWorld::eraseAt(w.coin, m->coinAt);
            PlainWorld::eraseAt(w.level, m->levelAt);
            PlainWorld::eraseAt(w.timers, m->timerAt);
            m.reset();
        }
        benchmark::DoNotOptimize(w.coin.data());
        perObject(state, begin, n);
    }
}

// Root objects destroyed one at a time (destroyImmediate, oldest first), per object: the cost of
// taking a root out of its scene should not grow with the number of roots.
void BM_DestroyRoots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Runtime rt;
    std::vector<engine::SceneObject*> objects(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) objects[i] = &rt.createObject("root");
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        for (engine::SceneObject* o : objects) engine::destroyImmediate(o);
        perObject(state, begin, n);
        state.PauseTiming();
        rt.tick(1.0f / 60);  // the destroyed objects' memory goes
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyRoots)->Arg(2048)->Iterations(32)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DestroyRoots)->Arg(16384)->Iterations(4)->UseManualTime()->Unit(benchmark::kNanosecond);

// Every run makes and destroys 64k objects in all (a fixed count of iterations: with manual timing
// a minimum time would count the per-object time).
#define LIFETIME_BENCH(fn)                                                                                  \
    BENCHMARK(fn)->Arg(2048)->Iterations(32)->UseManualTime()->Unit(benchmark::kNanosecond);              \
    BENCHMARK(fn)->Arg(8192)->Iterations(8)->UseManualTime()->Unit(benchmark::kNanosecond);               \
    BENCHMARK(fn)->Arg(32768)->Iterations(2)->UseManualTime()->Unit(benchmark::kNanosecond)
LIFETIME_BENCH(BM_Lifetime);
LIFETIME_BENCH(BM_Plain);

}  // namespace

TRIMLANDS_BENCH_RATIOS({
    {"lifetime_vs_plain_2048", "BM_Lifetime/2048", "BM_Plain/2048"},
    {"lifetime_vs_plain_8192", "BM_Lifetime/8192", "BM_Plain/8192"},
    {"lifetime_vs_plain_32768", "BM_Lifetime/32768", "BM_Plain/32768"},
    {"lifetime_per_object_8192_vs_2k", "BM_Lifetime/8192", "BM_Lifetime/2048"},
    {"lifetime_per_object_32768_vs_2k", "BM_Lifetime/32768", "BM_Lifetime/2048"},
    {"destroy_roots_per_object_16k_vs_2k", "BM_DestroyRoots/16384", "BM_DestroyRoots/2048"},
})
