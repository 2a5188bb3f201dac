#include "app/headless/HeadlessApp.h"

#include "app/headless/Autoplay.h"

#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Runtime.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/platform/DataDir.h"
#include "engine/platform/Random.h"

namespace headless {

int run(const Options& options) {
    engine::Log::setConsoleOutput(true);
    engine::RuntimeOptions ro;
    ro.assetsDir = options.assetsDir;
    ro.editorMode = options.editor;
    try {
        ro.dataDir = engine::DataDir::resolve(
            options.dataDir.empty() ? std::nullopt : std::optional<std::string>(options.dataDir.string()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    engine::Runtime rt(ro);
    // No one listens to a headless run: sounds are mixed in step with the frames and discarded.
    engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
    engine::Random::initState(options.seed);
    std::string loadError;
    rt.onLoadError = [&](const std::string& m) { loadError = m; };
    try {
        if (engine::Scenes::sceneCountInBuildSettings() == 0) {
            std::fprintf(stderr, "build.json: the build list holds no scene\n");
            return 2;
        }
        engine::Scenes::load(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    const float dt = options.fps > 0 ? 1.0f / options.fps : 1.0f / 60.0f;
    Autoplay autoplay;
    for (long long i = 0; i < options.frames && !rt.hasQuit(); ++i) {
        if (options.autoplay) autoplay.feed(static_cast<double>(i) * dt);
        rt.tick(dt);
        if (!loadError.empty()) return 2;  // the runtime has logged the message
    }
    rt.quit();
    if (options.autoplay)
        engine::Log::info(fmt::format("[Headless] autoplay pressed {0} times", autoplay.presses()));
    engine::Log::info(fmt::format("[Headless] ran {0} frames", engine::Time::frameCount()));
    return 0;
}

}  // namespace headless
