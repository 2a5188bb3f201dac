/*
 * Keeps start times by name in a table owned by the current runtime; stop() looks the name up,
 * removes it and reports the difference from the same clock.
 */
#include "framework/services/Benchmark.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <cmath>
#include <map>

namespace Telvo {

namespace {

struct BenchmarkState final : engine::RuntimeModule {
    // Watcher name -> real time at its start.
    std::map<std::string, double, std::less<>> _table;
};

}  // namespace

void Benchmark::start(const std::string& name) {
    auto& table = engine::Runtime::current().module<BenchmarkState>()._table;
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    // emplace leaves an existing entry alone, so a repeated start does not reset the running time.
    if (!table.emplace(name, now).second)
        engine::Log::info(fmt::format("[Benchmark::start] Performance watcher with name {0} already exist.", name));
}

void Benchmark::stop(const std::string& name, long& elapsedTime) {
    elapsedTime = 0;
    auto& table = engine::Runtime::current().module<BenchmarkState>()._table;
    auto it = table.find(name);
    if (it == table.end()) return;
    const double seconds = engine::Time::realtimeSinceStartupAsDouble() - it->second;
    // Removed once the time has been read, so the name can be started again and a second stop
    // returns 0.
    table.erase(it);
    // Rounded to the microsecond first: a clock summed from float frame times is a hair off.
    const double micros = std::round(seconds * 1e6);
    // The cast truncates: 1.2345678 s becomes 1234568 µs, giving 1234 ms, 12345680 ticks and
    // "1.23s" in the log. With the rounding above, 0.29999999 s counts as 300 ms, not 299.
    const long ms = static_cast<long>(micros / 1000.0);
    const long long ticks = static_cast<long long>(micros * 10.0);
    engine::Log::info(fmt::format("[Benchmark::{0}] Elapsed Time: {1:.2f}s {2}ms tick: {3}", name,
                                  static_cast<double>(ms) / 1000.0, ms, ticks));
    elapsedTime = ms;
}

}  // namespace Telvo
