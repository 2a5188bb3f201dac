#pragma once
// The runtime without a window: loads the build list, starts scene 0 and steps a fixed number of
// frames with a fixed frame time. Used by tests, demos and machines without a display.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace headless {

struct Options {
    std::filesystem::path assetsDir = "assets";
    std::filesystem::path dataDir;  // empty: the default data folder
    long long frames = 600;
    float fps = 60.0f;
    std::uint32_t seed = 0;
    bool autoplay = false;  // scripted input that plays the first level
    bool editor = false;
};

// Runs the application; returns the process exit status (0 done, 2 bad content).
int run(const Options& options);

}  // namespace headless
