// Cost of adding and removing dispatcher handlers, per operation, for N = 1k and 16k:
//   listeners: N listeners each add one handler to one name, then all are removed in the order
//              they were added (the oldest first: the case that used to compact the list each time);
//   one listener: one listener gets N handlers, then they are removed the newest first (the case
//              that used to copy its list each time).
// Compared with a plain baseline (a vector of std::function with an index and swap-removal) and
// with itself at 1k.
//
//   DispatcherChurnBench --benchmark_repetitions=5
// prints RATIO lines: churn_<case>_vs_plain_<N> and churn_<case>_per_op_16384_vs_1024.

#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"

#include "bench/BenchMain.h"
#include "bench/Ratio.h"

#include <benchmark/benchmark.h>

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

void perOp(benchmark::State& state, int ops) {
    state.counters["ns_per_op"] = benchmark::Counter(static_cast<double>(state.iterations()) * ops,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChurnListeners(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n);
    for (auto _ : state) {
        for (Counter* c : w.counters) w.d->add("E", c->sceneObject(), EventHandler<int>(c, &Counter::onCoin));
        for (Counter* c : w.counters) w.d->remove("E", c->sceneObject(), EventHandler<int>(c, &Counter::onCoin));
    }
    perOp(state, 2 * n);
}

void BM_ChurnOneListener(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w(n);
    engine::SceneObject& key = w.counters[0]->sceneObject();
    for (auto _ : state) {
        for (Counter* c : w.counters) w.d->add("E", key, EventHandler<int>(c, &Counter::onCoin));
        for (size_t i = w.counters.size(); i-- > 0;)
            w.d->remove("E", key, EventHandler<int>(w.counters[i], &Counter::onCoin));
    }
    perOp(state, 2 * n);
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
    for (auto _ : state) {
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
    perOp(state, 2 * n);
}

BENCHMARK(BM_ChurnListeners)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ChurnOneListener)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_PlainChurn)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->MinTime(0.2);

class Reporter : public bench::RepetitionReporter {
public:
    void Finalize() override {
        RepetitionReporter::Finalize();
        for (const char* which : {"Listeners", "OneListener"}) {
            const std::string fn = std::string("BM_Churn") + which;
            for (const char* n : {"1024", "16384"})
                printRatio(std::string("churn_") + which + "_vs_plain_" + n, fn + "/" + n,
                           std::string("BM_PlainChurn/") + n);
            printRatio(std::string("churn_") + which + "_per_op_16384_vs_1024", fn + "/16384", fn + "/1024",
                       1024.0 / 16384.0);
        }
    }
};

}  // namespace

TRIMLANDS_BENCH_MAIN(Reporter)
