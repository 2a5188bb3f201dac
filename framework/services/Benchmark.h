#pragma once
// Named stopwatches for measuring stretches of play: start("load") ... stop("load", ms) logs and
// returns the elapsed time. They run on the runtime's real-time clock, so a stepped run (tests,
// headless) measures its own frame times. Ticks are 100 ns units. State is per runtime.

#include <string>

namespace Telvo {

class Benchmark {
public:
    // Starts a watcher; a name already running keeps its first watcher and is logged.
    static void start(const std::string& name);
    // Stops the watcher, logs its time and removes it; `elapsedTime` is its whole milliseconds, or 0
    // (nothing logged) for a name that is not running.
    static void stop(const std::string& name, long& elapsedTime);
};

}  // namespace Telvo
