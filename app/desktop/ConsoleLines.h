#pragma once
// The window player's console: every log line with --verbose; otherwise only the lines written for
// the player (those without a "[Subsystem]" tag). It also notes the first save file the store could
// not read, which the player is then told about on screen, with where the old file was kept.

#include <string>

namespace desktop {

class ConsoleLines {
public:
    explicit ConsoleLines(bool verbose);
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;
    ~ConsoleLines();

    // Where the store kept the unreadable file (as the store names it), or empty.
    std::string unreadableSave;

private:
    int plain_ = 0, saves_ = 0;
};

}  // namespace desktop
