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
    // >= 0: the process sends itself SIGKILL (killAt) or SIGTERM (termAt) after this many frames,
    // as the system ending the app would (relaunch tests).
    long long killAt = -1;
    long long termAt = -1;
    // Logs one "[Ledger]" line per save commit: the frame and the coins earned and paid so far.
    bool ledger = false;
};

// Runs the application; returns the process exit status (0 done, 2 bad content, options or
// recording, 3 a recording could not be written). SIGTERM and SIGINT end the run after the frame
// in progress, with the same quit (and save) as the end of the frames.
int run(const Options& options);

}  // namespace headless
