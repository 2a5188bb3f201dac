#pragma once
// The runtime without a window: loads the build list, starts scene 0 and steps a fixed number of
// frames with a fixed frame time. Used by tests, demos and machines without a display.

#include "app/runner/RunOptions.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace headless {

// The shared options (the seed defaults to 0; the screen to 540 x 960, or a replay's), and:
struct Options : runner::RunOptions {
    long long frames = 600;
    float fps = 60.0f;
    // > 0: the bot logs what it sees and wants every this many frames.
    int botTrace = 0;
};

// Runs the application; returns the process exit status (0 done, 2 bad content, options or
// recording, 3 a recording could not be written).
int run(const Options& options);

}  // namespace headless
