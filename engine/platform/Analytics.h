#pragma once
// The analytics service. This build reports nothing over the network: every call is written to
// the log and appended to "<data folder>/analytics.log" as one JSON object per line
// ({"time": UTC ISO 8601, "event": name, "parameters": {...}}), and the events of the current
// runtime stay readable through events().

#include "engine/reflect/Value.h"

#include <string>
#include <vector>

namespace engine {

struct AnalyticsEvent {
    std::string name;
    Value parameters;       // an object (empty when none were given)
    std::string timestamp;  // UTC, ISO 8601 with milliseconds
    double realtime = 0;    // Time::realtimeSinceStartup when recorded
};

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.log";

    // Records the start of the service ("initialize"). A second call only logs a warning.
    static void initialize();
    [[nodiscard]] static bool isInitialized();
    // `parameters` must be an object or null; throws std::invalid_argument otherwise or for an
    // empty name.
    static void logEvent(const std::string& name, const Value& parameters = Value::object());
    // Everything recorded by the current runtime, in order (initialize included).
    [[nodiscard]] static const std::vector<AnalyticsEvent>& events();
};

}  // namespace engine
