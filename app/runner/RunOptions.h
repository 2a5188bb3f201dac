#pragma once
// The command-line options both runners take (content and data folders, seed, autoplay, recording
// and replay, level count, screen size, editor mode), declared once so that they mean the same in
// the window and without one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace runner {

struct RunOptions {
    std::filesystem::path assetsDir = "assets";
    std::filesystem::path dataDir;  // empty: the default data folder
    std::optional<std::uint32_t> seed;
    bool autoplay = false;
    bool editor = false;
    // Writes every input event with its frame, the frame times, the seed and the screen at exit.
    std::filesystem::path record;
    // Plays a recording back: its seed, frame times, input, length and screen.
    std::filesystem::path replay;
    // > 0: ends the run once this many level changes have happened.
    int levels = 0;
    // The screen in pixels; set only when given on the command line.
    std::optional<int> screenWidth;
    std::optional<int> screenHeight;
};

// Declares the shared options on `app`; parsing fills `options`. `seedHelp` says what happens
// without --seed.
void addRunOptions(CLI::App& app, RunOptions& options, const std::string& seedHelp);

}  // namespace runner
