#pragma once
// Ratios between benchmarks measured in the same run, one per repetition: a reporter collects the
// time of every repetition of every run, and `RATIO <name> <median> <min> <max>` lines are printed
// at the end, the median and range of the per-repetition ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RepetitionReporter : public benchmark::ConsoleReporter {
public:
    // Times (of the reported time unit, per iteration) of one benchmark run name, by repetition.
    [[nodiscard]] const std::vector<double>& times(const std::string& runName) const {
        static const std::vector<double> none;
        auto it = times_.find(runName);
        return it == times_.end() ? none : it->second;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name + "/" + r.run_name.args].push_back(r.GetAdjustedRealTime());
    }

    // Prints the ratio a[i] * scale / b[i] over the repetitions both have.
    void printRatio(const std::string& name, const std::string& a, const std::string& b, double scale = 1) const {
        const auto& ta = times(a);
        const auto& tb = times(b);
        std::vector<double> ratios;
        for (size_t i = 0; i < ta.size() && i < tb.size(); ++i)
            if (tb[i] > 0) ratios.push_back(ta[i] * scale / tb[i]);
        if (ratios.empty()) return;
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        std::printf("RATIO %s %.3f %.3f %.3f\n", name.c_str(), median, ratios.front(), ratios.back());
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace bench
