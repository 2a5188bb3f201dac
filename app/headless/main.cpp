/*
 * Turns the command line into one options object and hands it to the headless run, whose result
 * becomes the process exit status.
 */
#include "app/headless/HeadlessApp.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    headless::Options o;
    CLI::App app{"Trimlands without a window: runs the game for a number of frames and exits."};
    // The "0" only fills the help text for --seed; it sets no value.
    runner::addRunOptions(app, o, "0");
    app.add_option("--frames", o.frames, "frames to run")->check(CLI::NonNegativeNumber);
    app.add_option("--fps", o.fps, "frames per second of the fixed frame time")->check(CLI::PositiveNumber);
    app.add_option("--bot-trace", o.botTrace, "with --autoplay: log the bot's goal and state every N frames")
        ->check(CLI::PositiveNumber);
    app.add_option("--kill-at", o.killAt, "send the process SIGKILL after this many frames (relaunch tests)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--term-at", o.termAt, "send the process SIGTERM after this many frames (relaunch tests)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--ledger", o.ledger, "log the frame and the coins earned and paid at every save commit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help through this exception too, with code 0, so help ends as success; a
        // real parse error, such as --fps 0, ends with 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    return headless::run(o);
}
