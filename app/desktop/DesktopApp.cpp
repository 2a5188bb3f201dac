#include "app/desktop/DesktopApp.h"

#include "app/desktop/ConsoleLines.h"
#include "app/desktop/FontLocator.h"
#include "app/desktop/PlayerSession.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/Window.h"
#include "app/runner/RunRecorder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataDir.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace desktop {

namespace {

// The fonts, the data folder and the build list, found before a window opens. Returns 0, or the
// exit status after saying what is missing.
int locateFontsAndContent(const Options& o, FontFiles& fonts, engine::RuntimeOptions& ro) {
    ro.assetsDir = o.assetsDir;
    ro.editorMode = o.editor;
    try {
        const FontLocator locator = FontLocator::system(o.fontDir);
        fonts.regular = locator.require("DejaVuSans.ttf");
        fonts.bold = locator.find("DejaVuSans-Bold.ttf").value_or(std::filesystem::path());
        ro.dataDir = engine::DataDir::resolve(
            o.dataDir.empty() ? std::nullopt : std::optional<std::string>(o.dataDir.string()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // Checked with the folder that was looked in.
    if (std::error_code ec; !std::filesystem::is_regular_file(o.assetsDir / "build.json", ec)) {
        std::fprintf(stderr, "no build list: '%s' holds no build.json (--assets names the content folder)\n",
                     std::filesystem::absolute(o.assetsDir, ec).string().c_str());
        return 2;
    }
    return 0;
}

// The window, or nullptr after saying why there is none. A replay opens it at the size the run was
// recorded on.
std::unique_ptr<Window> openWindow(const Options& o, const runner::RunRecorder& rr) {
    try {
        WindowSettings ws;
        ws.width = rr.replaying() && !o.screenWidth ? rr.replay()->screenWidth : o.width;
        ws.height = rr.replaying() && !o.screenHeight ? rr.replay()->screenHeight : o.height;
        ws.fullscreen = o.fullscreen;
        return std::make_unique<Window>(ws);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return nullptr;
    }
}

// The text renderer, or nullptr after saying why there is none (a font that cannot be read).
std::unique_ptr<TextRenderer> makeTextRenderer(const FontFiles& fonts) {
    try {
        return std::make_unique<TextRenderer>(fonts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return nullptr;
    }
}

}  // namespace

int run(const Options& o) {
    ConsoleLines console(o.verbose);
    FontFiles fonts;
    engine::RuntimeOptions ro;
    if (const int failed = locateFontsAndContent(o, fonts, ro)) return failed;

    // Read before a window opens: a replay opens it at the size the run was recorded on.
    runner::RunRecorder rr;
    if (!rr.prepare(o)) return 2;
    std::unique_ptr<Window> window = openWindow(o, rr);
    if (!window) return 3;
    engine::Log::infoFormat("[Desktop] OpenGL {0}", window->glVersion());
    engine::Log::infoFormat("Your progress is saved in {0}", ro.dataDir.string());

    // GL resources go before the context does: the text renderer and the session end first.
    const std::unique_ptr<TextRenderer> text = makeTextRenderer(fonts);
    if (!text) return 2;
    PlayerSession session(o, console, *window, rr, *text, ro);
    if (const int failed = session.start()) return failed;
    return session.play();
}

}  // namespace desktop
