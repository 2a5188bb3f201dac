/*
 * Turns the command line into a desktop::Options and hands it to desktop::run, whose result is the
 * exit code. Checks happen in two stages: validators attached to single options run during
 * parsing, then the try block tests what needs two options together or a text split into parts.
 * Both stages report by throwing CLI11 errors, so they share one handler. Some values are parsed
 * into local strings and copied to the options only once everything has passed.
 */
#include "app/desktop/DesktopApp.h"
#include "app/desktop/InputBridge.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A whole number of at least `least`; the message says the allowed range in words.
CLI::Validator wholeAtLeast(long long least, const std::string& unit) {
    // CLI11 takes an empty string as acceptance and any other text as the error message.
    return CLI::Validator(
        [least, unit](std::string& text) -> std::string {
            std::istringstream in(text);
            long long v = 0;
            char rest = 0;
            // The second read skips spaces and succeeds only if something else follows the number,
            // so "12x" and "1.5" are refused while "12 " passes.
            if (!(in >> v) || (in >> rest) || v < least)
                return "must be a whole number" + (unit.empty() ? "" : " of " + unit) + ", " +
                       std::to_string(least) + " or more (not '" + text + "')";
            return {};
        },
        "N >= " + std::to_string(least));
}

CLI::Validator framesPerSecond() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::istringstream in(text);
            double v = 0;
            char rest = 0;
            // Fractions are allowed: 59.94 and 1000 pass, 0 and 1000.5 do not.
            if (!(in >> v) || (in >> rest) || !(v > 0) || v > 1000)
                return "must be a number of frames per second above 0 and at most 1000 (not '" + text + "')";
            return {};
        },
        "0 < FPS <= 1000");
}

}  // namespace

int main(int argc, char** argv) {
    desktop::Options o;
    CLI::App app{"Trimlands: the game in a window."};
    app.footer(desktop::InputBridge::helpText());
    // CLI11 keeps references to the variables bound below and writes them during parse, so they
    // must live until then.
    std::string fonts, screenshot, click;
    runner::addRunOptions(app, o, "a fresh one");
    app.add_option("--scene", o.scene,
                   "scene to start: a name of the build list or a scene file such as scenes/Demo.json "
                   "(default: build index 0)");
    app.add_flag("--fullscreen", o.fullscreen, "full screen on the current display");
    app.add_option("--frames", o.frames, "frames to run, then exit (default: until the window closes)")
        ->check(wholeAtLeast(1, "frames"));
    app.add_option("--fps", o.fps, "advance every frame by 1/FPS seconds without waiting (recordings, tests)")
        ->check(framesPerSecond());
    app.add_option("--screenshot", screenshot,
                   "write the last frame to this PNG file (needs --frames; frames then advance by 1/60 s, "
                   "or 1/FPS, so that runs give the same picture)");
    app.add_option("--samples", o.samples,
                   "multisampling of the 3D view in samples per pixel, 0 for none (default: as --render-quality "
                   "has it; at most what the driver offers)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // Compared as text, so other spellings of the same number, such as "04", are
                // refused.
                if (text == "0" || text == "1" || text == "2" || text == "4" || text == "8") return {};
                return "must be 0 (no multisampling), 1, 2, 4 or 8 (not '" + text + "')";
            },
            "0|1|2|4|8"));
    // Validators do not run on a default, so this must stay a word that parseQuality accepts; its
    // result is dereferenced after parsing.
    std::string quality = "auto";
    app.add_option("--render-quality", quality,
                   "anti-aliasing: auto (by the graphics driver), full (4x multisampling) or software (an edge "
                   "filter over the picture: what a software rasteriser draws fastest)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (desktop::RenderLook::parseQuality(text)) return {};
                return "must be auto, full or software (not '" + text + "')";
            },
            "auto|full|software"));
    app.add_option("--click", click, "click the left mouse button at X,Y (window pixels from the top left)");
    app.add_option("--click-frame", o.clickFrame,
                   "frame at which --click presses (released two frames later)")
        ->check(wholeAtLeast(0, "frames"));
    app.add_flag("--log-clicks", o.logClicks, "log every button click");
    std::string inputScript;
    app.add_option(
        "--input-script", inputScript,
        "send the mouse events of this file at their frames (lines such as \"10 press right 270 480\", "
        "\"14 release right 330 480\", \"20 wheel 1\")");
    app.add_flag("--stats", o.stats, "print draw calls and CPU time per frame at exit");
    app.add_option("--font-dir", fonts, "extra folder to look for DejaVuSans.ttf in");
    std::string cleared;
    std::vector<std::string> shotsAt, shotsWhen;
    app.add_option("--screenshot-at", shotsAt, "FRAME:FILE, write that frame to a PNG file (repeatable)");
    app.add_option("--draw-every", o.drawEvery, "draw only every Nth frame (and the frames shot); the game runs the same")
        ->check(CLI::PositiveNumber);
    app.add_option("--screenshot-when", shotsWhen,
                   "active=NAME:FILE, sound=NAME:FILE or live=NAME:FILE: the frame after that first holds (repeatable)");
    app.add_option("--screenshot-cleared", cleared, "with --autoplay: write the finish view of a cleared level to FILE");
    app.add_flag("--verbose", o.verbose, "print every log line (the developers' details) on the console");
    std::string tracePlayer;
    app.add_option("--trace-player", tracePlayer, "write the vehicle's position after every frame to FILE");
    try {
        app.parse(argc, argv);
        // A value given for --frames is at least 1 by its validator, so zero or less means the
        // option was left out.
        if (!screenshot.empty() && o.frames <= 0)
            throw CLI::ValidationError("--screenshot", "needs --frames N");
        if (!click.empty()) {
            float x = 0, y = 0;
            char comma = 0, rest = 0;
            std::istringstream in(click);
            // Reads number, character, number, then makes sure nothing follows: "270,480" passes,
            // "270;480" and "270,480,5" do not.
            if (!(in >> x >> comma >> y) || comma != ',' || (in >> rest))
                throw CLI::ValidationError("--click", "expects X,Y such as 270,480");
            o.click = std::make_pair(x, y);
        }
        for (const std::string& spec : shotsAt) {
            // The first colon splits the text, so the file name may contain further colons.
            const auto colon = spec.find(':');
            // Stays -1 when the colon is missing or the frame is unreadable, which the check below
            // refuses together with negative frames.
            long long at = -1;
            if (colon != std::string::npos) {
                std::istringstream in(spec.substr(0, colon));
                char rest = 0;
                if (!(in >> at) || (in >> rest)) at = -1;
            }
            // The order of the tests counts: without a colon, at is -1 and the test stops before
            // colon + 1 would wrap round to 0. "120:" is refused for its empty file name.
            if (at < 0 || colon + 1 >= spec.size())
                throw CLI::ValidationError("--screenshot-at", "expects FRAME:FILE such as 120:start.png");
            o.screenshotsAt.emplace_back(at, spec.substr(colon + 1));
        }
        for (const std::string& spec : shotsWhen) {
            const auto colon = spec.find(':');
            // Without a colon this takes the whole text, which the check below then refuses. A
            // NAME cannot contain a colon, since the first one ends it.
            const std::string when = spec.substr(0, colon);
            // rfind with position 0 looks only at the start of the text, which makes it a prefix
            // test.
            const bool known = when.rfind("active=", 0) == 0 || when.rfind("sound=", 0) == 0 || when.rfind("live=", 0) == 0;
            // The last part refuses an empty name: in "active=:end.png" the condition is
            // "active=", 7 long with '=' at 6, and 6 + 1 >= 7.
            if (colon == std::string::npos || colon + 1 >= spec.size() || !known || when.find('=') + 1 >= when.size())
                throw CLI::ValidationError("--screenshot-when",
                                           "expects active=NAME:FILE, sound=NAME:FILE or live=NAME:FILE");
            o.screenshotsWhen.emplace_back(when, spec.substr(colon + 1));
        }
    } catch (const CLI::ParseError& e) {
        // exit prints the message or the help text. Asking for help ends with 0, and every parse
        // error with 2, whatever code CLI11 gives it.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // Always holds a value here: the text is either the default or one the validator accepted.
    o.renderQuality = *desktop::RenderLook::parseQuality(quality);
    o.fontDir = fonts;
    o.screenshot = screenshot;
    o.screenshotCleared = cleared;
    o.inputScript = inputScript;
    // A screen size given on the command line replaces the window size in the options, each side
    // on its own.
    if (o.screenWidth) o.width = *o.screenWidth;
    if (o.screenHeight) o.height = *o.screenHeight;
    o.tracePlayer = tracePlayer;
    return desktop::run(o);
}
