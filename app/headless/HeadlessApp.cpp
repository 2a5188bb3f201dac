#include "app/headless/HeadlessApp.h"

#include "app/bot/Bot.h"
#include "app/bot/PlayLog.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "framework/persistence/BaseDataSO.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/InputRecording.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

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

    std::optional<engine::InputRecording> replay;
    engine::InputRecording recording;
    const bool recordRun = !options.record.empty();
    if (!options.replay.empty() || recordRun) recording.content = engine::contentFingerprint(options.assetsDir);
    if (!options.replay.empty()) {
        try {
            replay = engine::loadReplay(options.replay, recording.content);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "--replay: %s\n", e.what());
            return 2;
        }
    }
    const std::uint32_t seed = replay ? replay->seed : options.seed;
    const long long frames = replay ? replay->frames : options.frames;
    const float fixedDt = options.fps > 0 ? 1.0f / options.fps : 1.0f / 60.0f;

    engine::Runtime rt(ro);
    // No one listens to a headless run: sounds are mixed in step with the frames and discarded.
    engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
    engine::Random::initState(static_cast<int>(seed));
    recording.seed = seed;
    if (recordRun) engine::setInputObserver([&recording](const engine::InputEvent& e) { recording.events.push_back(e); });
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

    bot::Bot autoplay;
    bot::PlayLog playLog;
    autoplay.onLevelCleared = [&playLog](const bot::LevelReport& r) {
        engine::Log::info(fmt::format("[Autoplay] level {0} cleared: {1} frames, {2} coins earned, {3} pieces opened, "
                                      "{4:.1f} s of game time, {5} blocks to building sites",
                                      r.level, r.frames, r.coinsEarned, r.piecesOpened, r.gameSeconds, r.blocksToSites));
        playLog.levelCleared(engine::Time::frameCount(), r.level, r.frames);
    };
    autoplay.onGiveUp = [](const std::string& line) { engine::Log::info(line); };
    // Level 1 loading again after the launch's loads: the game has wrapped from its last level.
    int wrapToken = 0;
    if (options.autoplay)
        wrapToken = rt.addSceneLoadedListener([&playLog](engine::Scene& s, engine::LoadSceneMode) {
            if (engine::Time::frameCount() > 2 && s.buildIndex() == 0) playLog.wrapped();
        });
    int levelChanges = 0;
    int levelToken = 0;
    if (options.levels > 0)
        levelToken = rt.addSceneLoadedListener([&](engine::Scene&, engine::LoadSceneMode) {
            // The launch's loads (scene 0, then the saved level's scene at the end of the first
            // frame) are no level changes.
            if (engine::Time::frameCount() > 2) ++levelChanges;
        });
    size_t cursor = 0;
    long long ran = 0;
    for (long long i = 0; i < frames && !rt.hasQuit(); ++i) {
        const float dt = replay ? replay->frameTime(i) : fixedDt;
        if (replay) replay->pushFrame(i, cursor);
        if (options.autoplay && !replay) autoplay.feed();
        if (options.autoplay && options.botTrace > 0 && i % options.botTrace == 0) engine::Log::info(autoplay.describe());
        if (recordRun) recording.addFrameTime(i, dt);
        rt.tick(dt);
        ++ran;
        if (!loadError.empty()) return 2;  // the runtime has logged the message
        if (options.levels > 0 && levelChanges >= options.levels) break;
    }
    if (levelToken) rt.removeSceneLoadedListener(levelToken);
    if (wrapToken) rt.removeSceneLoadedListener(wrapToken);
    if (options.autoplay) {
        playLog.finish(engine::Time::frameCount());
        engine::Log::info(playLog.summary());
    }
    if (recordRun) engine::setInputObserver({});
    rt.quit();
    if (options.autoplay)
        engine::Log::info(fmt::format("[Headless] autoplay cleared {0} levels with {1} taps", autoplay.levelsCleared(),
                                      autoplay.taps()));
    engine::Log::info(fmt::format("[Headless] coins {0}", engine::Prefs::getInt("COIN_DATA")));
    if (auto* main = dynamic_cast<Telvo::BaseDataSO*>(engine::AssetDatabase::current().load("data/DataSO")))
        engine::Log::info(fmt::format("[Headless] saved level {0}", main->level));
    engine::Log::info(fmt::format("[Headless] ran {0} frames", engine::Time::frameCount()));
    if (recordRun) {
        recording.frames = ran;
        try {
            recording.save(options.record);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "--record: %s\n", e.what());
            return 3;
        }
        engine::Log::info(fmt::format("[Headless] recorded {0} input events over {1} frames to {2}",
                                      recording.events.size(), ran, options.record.string()));
    }
    return 0;
}

}  // namespace headless
