/*
 * Delivers log entries to the registered sinks, and to standard output when the console is on. One
 * static holds the sinks, the token counter and the console switch for the whole process. The
 * info, warning and error calls all go through write, and LogCapture is itself a sink that stores
 * copies of the entries.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {
struct Sinks {
    std::map<int, Log::Sink> sinks;
    // Tokens count up and are not reused, so the map's key order, in which write calls the sinks,
    // is the order they were added.
    int next = 1;
    bool console = false;
};
Sinks& sinks() {
    static Sinks s;
    return s;
}
}  // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = sinks();
    // The entry owns a copy because a string_view need not end in a null character, which the %s
    // below relies on.
    LogEntry e{level, std::string(text)};
    std::vector<Sink> copy;
    bool console;
    // Sinks may add or remove sinks (or write) while they run: they are called from a copy.
    copy.reserve(s.sinks.size());
    // A sink removed during this write still gets this entry, and one added during it first sees
    // the next.
    for (auto& [k, v] : s.sinks) copy.push_back(v);
    console = s.console;
    if (console) {
        std::fprintf(stdout, "[%s] %s\n", levelName(level), e.text.c_str());
        std::fflush(stdout);
    }
    for (auto& sink : copy) sink(e);
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

int Log::addSink(Sink sink) {
    auto& s = sinks();
    int t = s.next++;
    s.sinks.emplace(t, std::move(sink));
    return t;
}

void Log::removeSink(int token) {
    auto& s = sinks();
    s.sinks.erase(token);
}

void Log::setConsoleOutput(bool on) {
    auto& s = sinks();
    s.console = on;
}

LogCapture::LogCapture() {
    // The sink captures this, so the capture must stay at its address and unregister when it is
    // destroyed.
    token_ = Log::addSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::removeSink(token_); }

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.text);
    return out;
}
std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (auto& e : entries_) n += e.text == text;
    return n;
}
int LogCapture::countContaining(std::string_view part) const {
    int n = 0;
    // An empty part is found at position 0 of any text, so it counts every entry.
    for (auto& e : entries_) n += e.text.find(part) != std::string::npos;
    return n;
}

}  // namespace engine
