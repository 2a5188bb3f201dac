// A dispatcher broadcast to 1, 10, 100 and 1000 listeners against the same work done the plain
// way: the name looked up in a hash map of names to vectors of std::function, then a loop over
// that vector. Listeners register in both forms: (component, method pointer) as components
// usually do, and EventHandler::bind<method>(component). Also counts heap allocations per
// broadcast once warmed up (expected: none).
//
// Prints per pass, then the per-listener medians, then
//   RATIO dispatch_<form>_<N>_listener(s) <median> <min> <max>   ours / plain, per pass
//   RATIO dispatch_<form>_1_listener_ns <median> <min> <max>     ns per broadcast to 1 listener
//   RATIO dispatch_plain_1_listener_ns <median> <min> <max>      the same for the plain way
// Run pinned to one core, e.g. TRIMLANDS_BENCH_PASSES=5 taskset -c 3 DispatcherBench.

#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
long long g_allocations = 0;
}

// Every heap allocation of the program is counted. (Kept out of line: inlined into callers, GCC
// takes the malloc/free pairs below for mismatched new/delete.)
[[gnu::noinline]] void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a) {
    ++g_allocations;
    const auto align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::EventHandler;

struct Counter : engine::Component {
    long long sum = 0;
    void onCoin(engine::Object*, Event<int>& e) { sum += e.data(); }
};

constexpr const char* kName = "UPDATE_COIN";

struct World {
    engine::Runtime rt;
    Dispatcher* dispatcher = nullptr;
    std::vector<Counter*> counters;
    explicit World(int n, bool fixed = false) {
        dispatcher = &rt.createObject("Dispatcher").addComponent<Dispatcher>();
        // A few other names, so that the name lookup is not the only entry of the map.
        for (int i = 0; i < 8; ++i) {
            auto& o = rt.createObject("other");
            auto& c = o.addComponent<Counter>();
            dispatcher->add("OTHER_" + std::to_string(i), o, EventHandler<int>(&c, &Counter::onCoin));
        }
        for (int i = 0; i < n; ++i) {
            auto& o = rt.createObject("listener");
            auto& c = o.addComponent<Counter>();
            if (fixed)
                dispatcher->add(kName, o, EventHandler<int>::bind<&Counter::onCoin>(&c));
            else
                dispatcher->add(kName, o, EventHandler<int>(&c, &Counter::onCoin));
            counters.push_back(&c);
        }
    }
};

void perListener(benchmark::State& state, int n) {
    state.counters["ns_per_listener"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void broadcast(benchmark::State& state, bool fixed) {
    const int n = static_cast<int>(state.range(0));
    World w(n, fixed);
    Event<int> e(kName, 1);
    w.dispatcher->dispatch(nullptr, e);  // warm up: the key buffer reaches its size
    const long long before = g_allocations;
    for (auto _ : state) {
        w.dispatcher->dispatch(nullptr, e);
        benchmark::DoNotOptimize(w.counters[0]->sum);
    }
    const long long allocations = g_allocations - before;
    perListener(state, n);
    state.counters["allocs_per_broadcast"] =
        static_cast<double>(allocations) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// Handlers built from (component, method pointer), as components usually register them.
void BM_DispatcherBroadcast(benchmark::State& state) { broadcast(state, false); }
// Handlers built with the method fixed at compile time (EventHandler::bind).
void BM_DispatcherBroadcastBound(benchmark::State& state) { broadcast(state, true); }

// The plain way: one hash lookup of the name, then a vector of std::function handlers (the same
// names as the dispatcher holds, the same handler work).
void BM_PlainFunctionLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n);
    using Handler = std::function<void(engine::Object*, Event<int>&)>;
    std::unordered_map<std::string, std::vector<Handler>> byName;
    for (int i = 0; i < 8; ++i) byName["OTHER_" + std::to_string(i)].emplace_back([](engine::Object*, Event<int>&) {});
    std::vector<Handler>& handlers = byName[kName];
    for (Counter* c : w.counters) handlers.emplace_back([c](engine::Object* s, Event<int>& e) { c->onCoin(s, e); });
    Event<int> e(kName, 1);
    for (auto _ : state) {
        auto it = byName.find(e.eventName());
        if (it != byName.end())
            for (auto& h : it->second) h(nullptr, e);
        benchmark::DoNotOptimize(w.counters[0]->sum);
    }
    perListener(state, n);
}

#define DISPATCH_BENCH(fn) BENCHMARK(fn)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)
DISPATCH_BENCH(BM_DispatcherBroadcast);
DISPATCH_BENCH(BM_DispatcherBroadcastBound);
DISPATCH_BENCH(BM_PlainFunctionLoop);

// Prints, per listener count, the per-listener costs (medians of the passes) and allocations, then
// the time of one broadcast to a single listener as figures of their own.
class Summary : public bench::Collector {
public:
    void summary() override {
        std::printf("per listener: broadcast vs name lookup + loop over std::function handlers\n");
        std::printf("  %-6s %-11s %-22s %-22s\n", "N", "plain", "(target, method pointer)", "bind<method>(target)");
        for (int n : {1, 10, 100, 1000}) {
            const std::string arg = "/" + std::to_string(n);
            const double p = median("BM_PlainFunctionLoop" + arg) / n;
            if (p <= 0) continue;
            const double m = median("BM_DispatcherBroadcast" + arg) / n;
            const double b = median("BM_DispatcherBroadcastBound" + arg) / n;
            std::printf("  %-6d %6.2f ns   %6.2f ns %4.1f alloc   %6.2f ns %4.1f alloc\n", n, p, m,
                        counter("BM_DispatcherBroadcast" + arg, "allocs_per_broadcast"), b,
                        counter("BM_DispatcherBroadcastBound" + arg, "allocs_per_broadcast"));
        }
        printNs("dispatch_method_1_listener_ns", "BM_DispatcherBroadcast/1");
        printNs("dispatch_bound_1_listener_ns", "BM_DispatcherBroadcastBound/1");
        printNs("dispatch_plain_1_listener_ns", "BM_PlainFunctionLoop/1");
    }

private:
    // Median and range over the passes of a run's time per iteration (nanoseconds).
    void printNs(const char* figure, const std::string& run) const {
        const std::vector<double>& t = passes(run);
        if (t.empty()) return;
        const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
        std::printf("RATIO %s %.3f %.3f %.3f\n", figure, medianOf(t), *lo, *hi);
    }
};

}  // namespace

TRIMLANDS_BENCH_RATIOS_WITH(Summary, {
    {"dispatch_method_1_listener", "BM_DispatcherBroadcast/1", "BM_PlainFunctionLoop/1"},
    {"dispatch_bound_1_listener", "BM_DispatcherBroadcastBound/1", "BM_PlainFunctionLoop/1"},
    {"dispatch_method_10_listeners", "BM_DispatcherBroadcast/10", "BM_PlainFunctionLoop/10"},
    {"dispatch_method_100_listeners", "BM_DispatcherBroadcast/100", "BM_PlainFunctionLoop/100"},
    {"dispatch_method_1000_listeners", "BM_DispatcherBroadcast/1000", "BM_PlainFunctionLoop/1000"},
    {"dispatch_bound_10_listeners", "BM_DispatcherBroadcastBound/10", "BM_PlainFunctionLoop/10"},
    {"dispatch_bound_100_listeners", "BM_DispatcherBroadcastBound/100", "BM_PlainFunctionLoop/100"},
    {"dispatch_bound_1000_listeners", "BM_DispatcherBroadcastBound/1000", "BM_PlainFunctionLoop/1000"},
})
