#pragma once
// The main() of a benchmark program that compares our code with a baseline doing the same work.
//
// Shared machines drift, so the programs run every benchmark once per pass, several passes in a
// row (TRIMLANDS_BENCH_PASSES, default 5): in each pass ours and its baseline run close together
// in time, and the ratio of a figure is taken per pass. A program ends with one line per figure:
//
//     RATIO <name> <median> <min> <max>
//
// the median, smallest and largest of the per-pass ratios (ours / baseline; below 1 is faster).
//
//     TRIMLANDS_BENCH_RATIOS({{"tween_easing", "BM_TweenEngineNoWrite", "BM_PlainEasingLoopNoWrite"}})
//
// Runs are named by their function and arguments: "BM_Dispatch/100". A program that prints more
// (its own table) derives from bench::Collector and overrides Finalize.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
    std::string name;      // the figure: lower-case words joined by underscores
    std::string ours;      // run name of our code
    std::string baseline;  // run name of the baseline
};

// Collects the real time per iteration of every run, one entry per pass.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            times_[name].push_back(r.GetAdjustedRealTime());
            for (const auto& [counter, value] : r.counters) counters_[name + ":" + counter].push_back(value);
        }
    }
    // Called once after the last pass; prints nothing here.
    void Finalize() override {}
    virtual void summary() {}

    // The median over the passes of a run's time per iteration (in the run's time unit), or 0.
    [[nodiscard]] double median(const std::string& run) const { return medianOf(find(times_, run)); }
    // The median of a user counter of a run, or 0.
    [[nodiscard]] double counter(const std::string& run, const std::string& name) const {
        return medianOf(find(counters_, run + ":" + name));
    }
    [[nodiscard]] const std::vector<double>& passes(const std::string& run) const { return find(times_, run); }

    static double medianOf(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

private:
    static const std::vector<double>& find(const std::map<std::string, std::vector<double>>& m,
                                           const std::string& key) {
        static const std::vector<double> none;
        auto it = m.find(key);
        return it == m.end() ? none : it->second;
    }
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, std::vector<double>> counters_;
};

inline int passCount() {
    const char* env = std::getenv("TRIMLANDS_BENCH_PASSES");
    const int n = env ? std::atoi(env) : 5;
    return n > 0 ? n : 5;
}

// Prints the RATIO line of one figure; a figure whose runs are missing (filtered out) prints none.
inline void printRatio(const Collector& c, const Ratio& r) {
    const auto& ours = c.passes(r.ours);
    const auto& base = c.passes(r.baseline);
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(ours.size(), base.size()); ++i)
        if (base[i] > 0) ratios.push_back(ours[i] / base[i]);
    if (ratios.empty()) return;
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("RATIO %s %.3f %.3f %.3f\n", r.name.c_str(), Collector::medianOf(ratios), *lo, *hi);
}

template <class C = Collector>
int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    C collector;
    const int passes = passCount();
    for (int p = 0; p < passes; ++p) benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("\n");
    collector.summary();
    std::fflush(stdout);
    for (const Ratio& r : ratios) printRatio(collector, r);
    return 0;
}

}  // namespace bench

// The older form: a reporter of the program's own, one pass.
namespace bench {
template <class Reporter>
int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
}  // namespace bench
#define TRIMLANDS_BENCH_MAIN(Reporter) \
    int main(int argc, char** argv) { return ::bench::runBenchmarks<Reporter>(argc, argv); }

// main() with the figures to report; a second form names a Collector subclass for its own summary.
#define TRIMLANDS_BENCH_RATIOS(...) \
    int main(int argc, char** argv) { return ::bench::runWithRatios<>(argc, argv, __VA_ARGS__); }
#define TRIMLANDS_BENCH_RATIOS_WITH(Summary, ...) \
    int main(int argc, char** argv) { return ::bench::runWithRatios<Summary>(argc, argv, __VA_ARGS__); }
