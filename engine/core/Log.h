#pragma once
// The engine log: information, warning and error entries with their exact texts. Sinks receive
// every entry; LogCapture collects entries for tests.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // Positional templates: Log::infoFormat("[X::y] {0} of {1}", a, b).
    template <class... A>
    static void infoFormat(std::string_view templ, A&&... args) {
        info(fmt::format(fmt::runtime(templ), std::forward<A>(args)...));
    }
    template <class... A>
    static void warningFormat(std::string_view templ, A&&... args) {
        warning(fmt::format(fmt::runtime(templ), std::forward<A>(args)...));
    }
    template <class... A>
    static void errorFormat(std::string_view templ, A&&... args) {
        error(fmt::format(fmt::runtime(templ), std::forward<A>(args)...));
    }

    // Returns a token for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int token);
    // Writes "[info] text" lines (warnings and errors too) to standard output; on by default off.
    static void setConsoleOutput(bool on);
    static const char* levelName(LogLevel level);
};

// Collects every entry written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<LogEntry>& entries() const { return entries_; }
    [[nodiscard]] std::vector<std::string> texts() const;
    [[nodiscard]] std::vector<std::string> texts(LogLevel level) const;
    // Number of entries whose text equals `text` exactly.
    [[nodiscard]] int count(std::string_view text) const;
    // Number of entries whose text contains `part`.
    [[nodiscard]] int countContaining(std::string_view part) const;
    [[nodiscard]] bool contains(std::string_view text) const { return count(text) > 0; }
    void clear() { entries_.clear(); }

private:
    int token_;
    std::vector<LogEntry> entries_;
};

}  // namespace engine
