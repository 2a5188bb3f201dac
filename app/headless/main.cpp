#include "app/headless/HeadlessApp.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    headless::Options o;
    CLI::App app{"Trimlands without a window: runs the game for a number of frames and exits."};
    std::string assets = o.assetsDir.string(), data;
    app.add_option("--assets", assets, "folder of the game's content (build.json, scenes, data)");
    app.add_option("--data-dir", data,
                   "persistent data folder (default: $TRIMLANDS_DATA_DIR, then the user's data folder)");
    app.add_option("--frames", o.frames, "frames to run")->check(CLI::NonNegativeNumber);
    app.add_option("--fps", o.fps, "frames per second of the fixed frame time")->check(CLI::PositiveNumber);
    app.add_option("--seed", o.seed, "seed of the random numbers");
    app.add_flag("--autoplay", o.autoplay, "the bot plays the levels through the touch input");
    std::string record, replay;
    auto* rec = app.add_option("--record", record, "write every input event with its frame and the seed to FILE");
    app.add_option("--replay", replay, "play a recording back (its seed, frame times and length)")
        ->excludes(rec)
        ->excludes("--autoplay");
    app.add_option("--bot-trace", o.botTrace, "with --autoplay: log the bot's goal and state every N frames")
        ->check(CLI::PositiveNumber);
    app.add_option("--levels", o.levels, "stop after this many level changes")->check(CLI::PositiveNumber);
    app.add_option("--kill-at", o.killAt, "send the process SIGKILL after this many frames (relaunch tests)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--term-at", o.termAt, "send the process SIGTERM after this many frames (relaunch tests)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--ledger", o.ledger, "log the frame and the coins earned and paid at every save commit");
    app.add_flag("--editor", o.editor, "run in editor mode (simulated devices, editor-only drawing)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    o.assetsDir = assets;
    o.dataDir = data;
    o.record = record;
    o.replay = replay;
    return headless::run(o);
}
