#pragma once
// The main() of a benchmark program whose reporter prints the comparison with its baseline
// after the runs.

#include <benchmark/benchmark.h>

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
