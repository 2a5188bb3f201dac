// Cost of adding and removing dispatcher handlers, per operation, for N = 1k and 16k:
//   listeners: N listeners each add one handler to one name, then all are removed in the order
//              they were added (the oldest first: the case that used to compact the list each time);
//   one listener: one listener gets N handlers, then they are removed the newest first (the case
//              that used to copy its list each time).
// Compared with a plain baseline (a vector of std::function with an index and swap-removal) and
// with itself at 1k.
//
// Times are per operation (manual timing), so runs of different N compare directly. Prints RATIO
// lines churn_<case>_vs_plain_<N> and churn_<case>_per_op_16384_vs_1024.

#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::EventHandler;

struct Counter : engine::Component {
    long long sum = 0;
    void onCoin(engine::Object*, Event<int>& e) { sum += e.data(); }
};

struct World {
    engine::Runtime rt;
    Dispatcher* d;
    std::vector<Counter*> counters;
    explicit World(int n) : d(&rt.createObject("Dispatcher").addComponent<Dispatcher>()) {
        for (int i = 0; i < n; ++i) counters.push_back(&rt.createObject("l").addComponent<Counter>());
    }
};

// Records the time of one iteration divided by its number of operations.
class PerOp {
public:
    PerOp(benchmark::State& state, int ops) : state_(state), ops_(ops), begin_(std::chrono::steady_clock::now()) {}
    ~PerOp() {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin_;
        state_.SetIterationTime(took.count() / ops_);
    }

private:
    benchmark::State& state_;
    int ops_;
    std::chrono::steady_clock::time_point begin_;
};

void BM_ChurnListeners(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n);
    auto cycle = [&] {
        for (Counter* c : w.counters) w.d->add("E", c->sceneObject(), EventHandler<int>(c, &Counter::onCoin));
        for (Counter* c : w.counters) w.d->remove("E", c->sceneObject(), EventHandler<int>(c, &Counter::onCoin));
    };
    cycle();  // warm up
    for (auto _ : state) {
        PerOp timing(state, 2 * n);
        cycle();
    }
}

void BM_ChurnOneListener(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n);
    engine::SceneObject& key = w.counters[0]->sceneObject();
    auto cycle = [&] {
        for (Counter* c : w.counters) w.d->add("E", key, EventHandler<int>(c, &Counter::onCoin));
        for (size_t i = w.counters.size(); i-- > 0;)
            w.d->remove("E", key, EventHandler<int>(w.counters[i], &Counter::onCoin));
    };
    cycle();  // warm up
    for (auto _ : state) {
        PerOp timing(state, 2 * n);
        cycle();
    }
}

// A vector of handlers with a key index and swap-removal: what add and remove cost at the least.
void BM_PlainChurn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n);
    struct Slot {
        const void* key;
        std::function<void(engine::Object*, Event<int>&)> fn;
    };
    std::vector<Slot> slots;
    std::unordered_map<const void*, size_t> index;
    slots.reserve(static_cast<size_t>(n));
    index.reserve(static_cast<size_t>(n));
    for (auto _ : state) {
        PerOp timing(state, 2 * n);
        for (Counter* c : w.counters) {
            index[c] = slots.size();
            slots.push_back({c, [c](engine::Object* s, Event<int>& e) { c->onCoin(s, e); }});
        }
        for (Counter* c : w.counters) {
            auto it = index.find(c);
            const size_t at = it->second;
            index.erase(it);
            if (at + 1 != slots.size()) {
                slots[at] = std::move(slots.back());
                index[slots[at].key] = at;
            }
            slots.pop_back();
        }
        benchmark::DoNotOptimize(slots.data());
    }
}

// Every run does 512k operations in all (a fixed count of iterations: with manual timing a minimum
// time would count the per-operation time).
#define CHURN_BENCH(fn)                                                                   \
    BENCHMARK(fn)->Arg(1024)->Iterations(256)->UseManualTime()->Unit(benchmark::kNanosecond); \
    BENCHMARK(fn)->Arg(16384)->Iterations(16)->UseManualTime()->Unit(benchmark::kNanosecond)
CHURN_BENCH(BM_ChurnListeners);
CHURN_BENCH(BM_ChurnOneListener);
CHURN_BENCH(BM_PlainChurn);

}  // namespace

TRIMLANDS_BENCH_RATIOS({
    {"churn_listeners_vs_plain_1024", "BM_ChurnListeners/1024", "BM_PlainChurn/1024"},
    {"churn_listeners_vs_plain_16384", "BM_ChurnListeners/16384", "BM_PlainChurn/16384"},
    {"churn_listeners_per_op_16384_vs_1024", "BM_ChurnListeners/16384", "BM_ChurnListeners/1024"},
    {"churn_one_listener_vs_plain_1024", "BM_ChurnOneListener/1024", "BM_PlainChurn/1024"},
    {"churn_one_listener_vs_plain_16384", "BM_ChurnOneListener/16384", "BM_PlainChurn/16384"},
    {"churn_one_listener_per_op_16384_vs_1024", "BM_ChurnOneListener/16384", "BM_ChurnOneListener/1024"},
})
