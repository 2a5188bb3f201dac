/*
 * Sends each event down one path: a log line, a JSON line in the data folder, then the in-memory
 * list behind events(). Both initialize and logEvent end in record. The list and the flags live in
 * a module of the current runtime. Events are accepted before initialize too, since logEvent does
 * not look at that flag.
 */
#include "engine/platform/Analytics.h"

#include "engine/core/Runtime.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/Json.h"

#include <fmt/format.h>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace engine {
namespace {

struct AnalyticsState : RuntimeModule {
    bool initialized = false;
    bool fileFailed = false;  // one warning, not one per event
    std::vector<AnalyticsEvent> events;
};

AnalyticsState& state() { return Runtime::current().module<AnalyticsState>(); }

std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // Keeps only the part below a second: 12345 ms since the epoch leaves 345, printed as .345.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    ::gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

// The start flag changes only the log wording; file line and list entry are built the same way for
// both callers.
void record(std::string name, Value parameters, bool start) {
    auto& s = state();
    Runtime& rt = Runtime::current();
    AnalyticsEvent e{std::move(name), std::move(parameters), utcNow(), rt.timeState().realtime};
    const std::string params = json::write(e.parameters);
    if (start)
        Log::info("[Analytics::initialize] Analytics initialized (recorded locally only)");
    else
        Log::infoFormat("[Analytics::logEvent] {0} {1}", e.name, params);
    const auto& dir = rt.options().dataDir;
    if (!dir.empty()) {
        try {
            Value line = Value::object();
            line.set("time", e.timestamp);
            line.set("event", e.name);
            line.set("parameters", e.parameters);
            FileSystem::append(dir / Analytics::kFileName, json::write(line) + "\n");
        } catch (const std::exception& ex) {
            // A failed write does not reach the caller or lose the event in memory. Later events
            // still try the file, but without another warning.
            if (!s.fileFailed)
                Log::warningFormat("[Analytics::record] events are not kept on disk: {0}", ex.what());
            s.fileFailed = true;
        }
    }
    // Must stay last, because the log and the file line above still read from e.
    s.events.push_back(std::move(e));
}

}  // namespace

void Analytics::initialize() {
    auto& s = state();
    if (s.initialized) {
        Log::warning("[Analytics::initialize] already initialized");
        return;
    }
    s.initialized = true;
    record("initialize", Value::object(), true);
}

bool Analytics::isInitialized() { return state().initialized; }

void Analytics::logEvent(const std::string& name, const Value& parameters) {
    if (name.empty()) throw std::invalid_argument("[Analytics::logEvent] the event needs a name");
    if (!parameters.isObject() && !parameters.isNull())
        throw std::invalid_argument(
            fmt::format("[Analytics::logEvent] the parameters of {0} must be an object, not {1}", name,
                        Value::kindName(parameters.kind())));
    // Null becomes an empty object, so stored parameters are always an object.
    record(name, parameters.isNull() ? Value::object() : parameters, false);
}

const std::vector<AnalyticsEvent>& Analytics::events() { return state().events; }

}  // namespace engine
