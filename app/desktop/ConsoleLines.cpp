/*
 * Filters the log for the console through sinks that live as long as the object, one of which also
 * picks a file name out of an error message.
 */
#include "app/desktop/ConsoleLines.h"

#include "engine/core/Log.h"

#include <cstdio>

namespace desktop {

ConsoleLines::ConsoleLines(bool verbose) {
    engine::Log::setConsoleOutput(verbose);
    if (!verbose)
        plain_ = engine::Log::addSink([](const engine::LogEntry& e) {
            if (!e.text.empty() && e.text.front() != '[') std::fprintf(stdout, "%s\n", e.text.c_str());
        });
    saves_ = engine::Log::addSink([this](const engine::LogEntry& e) {
        if (e.level != engine::LogLevel::Error || !unreadableSave.empty()) return;
        if (e.text.rfind("[Database::loadGame] Error:", 0) != 0) return;
        const size_t kept = e.text.find("kept as '");
        if (kept == std::string::npos) return;
        // Skips the 9 characters of the search text: "kept as 'a.bak'" yields a.bak. Without a
        // closing quote the rest of the text is taken.
        const size_t from = kept + 9, to = e.text.find('\'', from);
        unreadableSave = e.text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    });
}

ConsoleLines::~ConsoleLines() {
    // The token is still 0 when verbose, as no plain sink was added then.
    if (plain_) engine::Log::removeSink(plain_);
    engine::Log::removeSink(saves_);
}

}  // namespace desktop
