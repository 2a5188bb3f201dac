/*
 * Binds the shared command-line flags to the fields of one options object, so that parsing writes
 * straight into it and a flag left out keeps the field's default.
 */
#include "app/runner/RunOptions.h"

#include <CLI/CLI.hpp>

namespace runner {

void addRunOptions(CLI::App& app, RunOptions& o, const std::string& seedHelp) {
    app.add_option("--assets", o.assetsDir, "folder of the game's content (build.json, scenes, data)");
    app.add_option("--data-dir", o.dataDir,
                   "persistent data folder (default: $TRIMLANDS_DATA_DIR, then the user's data folder)");
    // The bounds are those of the 32-bit unsigned seed: 4294967295 is accepted, 4294967296 is a
    // parse error rather than wrapping to 0.
    app.add_option("--seed", o.seed, "seed of the random numbers (default: " + seedHelp + ")")
        ->check(CLI::Range(0LL, 4294967295LL));
    app.add_flag("--autoplay", o.autoplay, "the bot plays the levels through the touch input");
    auto* rec = app.add_option("--record", o.record,
                               "write every input event with its frame, the frame times, the seed and the screen "
                               "size to FILE");
    // A replay brings its own input, so it can't be combined with --record or --autoplay. The
    // exclusion by name looks the option up at once, so --autoplay must be declared before this.
    app.add_option("--replay", o.replay,
                   "play a recording back (its seed, frame times, input and length, on its screen size unless "
                   "--width and --height say otherwise)")
        ->excludes(rec)
        ->excludes("--autoplay");
    app.add_option("--levels", o.levels, "stop after this many level changes")->check(CLI::PositiveNumber);
    app.add_option("--width", o.screenWidth, "screen width in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--height", o.screenHeight, "screen height in pixels")->check(CLI::Range(64, 16384));
    app.add_flag("--editor", o.editor, "run in editor mode (simulated devices, editor-only drawing)");
}

}  // namespace runner
