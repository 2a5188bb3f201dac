/*
 * Formats a content warning, logs it and keeps it in a module of the current Runtime, so
 * duplicates are judged per runtime.
 */
#include "engine/assets/ContentWarnings.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <fmt/format.h>

#include <set>
#include <tuple>

namespace engine {
namespace {

struct ContentWarningState : RuntimeModule {
    std::set<std::tuple<std::string, std::string, std::string>> seen;  // file, kind, field
    std::vector<std::string> texts;
};

}  // namespace

void ContentWarnings::report(const std::string& file, const std::string& where, std::string_view kind,
                             std::string_view field, const std::string& text) {
    const std::string line = fmt::format("[Content] {0}: {1}, field '{2}': {3}", file, where, field, text);
    Runtime* rt = Runtime::currentOrNull();
    // Without a runtime there is nowhere to remember the warning, so repeats are logged again.
    if (!rt) {
        Log::warning(line);
        return;
    }
    auto& s = rt->module<ContentWarningState>();
    // `where` is not part of the key: a second object with the same bad field adds nothing.
    if (!s.seen.emplace(file, std::string(kind), std::string(field)).second) return;
    s.texts.push_back(line);
    Log::warning(line);
}

const std::vector<std::string>& ContentWarnings::all() {
    return Runtime::current().module<ContentWarningState>().texts;
}

}  // namespace engine
