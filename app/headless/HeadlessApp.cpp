/*
 * Runs the game without a window for a bounded number of frames and reports the outcome in the log
 * and the exit code. Set-up goes from data folder and recorder to runtime, screen and first scene,
 * and only then are the listeners and signal handlers attached. Each frame takes its time step and
 * input from the recorder, adds the bot's input when asked to, and ticks the runtime. The normal
 * ways out of the loop meet in one closing sequence, which quits the runtime before reading the
 * saved values.
 */
#include "app/headless/HeadlessApp.h"

#include "app/bot/Bot.h"
#include "app/runner/RunRecorder.h"
#include "app/bot/PlayLog.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "framework/persistence/BaseDataSO.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"

#include <fmt/format.h>

#include "game/economy/CoinLedger.h"
#include "game/flow/SaveCoordinator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace headless {

namespace {
// The type the language allows a signal handler to write; the frame loop polls it.
volatile std::sig_atomic_t g_stopSignal = 0;
// Only stores the number, because logging or saving inside a handler could interrupt the same code
// halfway.
extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }
}  // namespace

// Returns 0 after a normal end, 2 when set-up or a scene load fails, and 3 when the recorder
// cannot save.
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

    runner::RunRecorder rr;
    if (!rr.prepare(options)) return 2;
    const long long frames = rr.frames(options.frames);
    // An fps of zero or less means the default step of 1/60 s; 50 gives 0.02 s.
    const float fixedDt = options.fps > 0 ? 1.0f / options.fps : 1.0f / 60.0f;

    engine::Runtime rt(ro);
    // No one listens to a headless run: sounds are mixed in step with the frames and discarded.
    engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
    // A replay runs on the screen it was recorded on, so that touches land where they did.
    if (options.screenWidth || options.screenHeight)
        engine::Screen::setResolution(options.screenWidth.value_or(engine::Screen::kDefaultWidth),
                                      options.screenHeight.value_or(engine::Screen::kDefaultHeight));
    else
        rr.reproduceScreen();
    rr.start(rr.seed(0));
    std::string loadError;
    // A load that fails during a tick is reported through this callback, and the loop looks at the
    // text after every tick.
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
    // A token of 0 means that no listener was added, which the removals after the loop rely on.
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
    if (options.ledger)
        rt.module<SaveCoordinator>().setCommitListener([&rt] {
            // Fetched anew at each commit, so the line shows the ledger as it is at that moment.
            const CoinLedger& l = rt.module<CoinLedger>();
            engine::Log::info(fmt::format("[Ledger] frame {0} commit: earned {1} paid {2} balance {3}",
                                          engine::Time::frameCount(), l.earned, l.paid,
                                          engine::Prefs::getInt("COIN_DATA")));
        });
    // A stop asked for by the system ends the run like its last frame: the quit commits the saves.
    g_stopSignal = 0;
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    // No further signals are held back while the handler runs.
    sigemptyset(&stop.sa_mask);
    // Service managers usually send SIGTERM; Ctrl+C in a terminal sends SIGINT.
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    long long ran = 0;
    for (long long i = 0; i < frames && !rt.hasQuit(); ++i) {
        // SIGKILL cannot be caught, so the process ends here without the quit or the closing
        // steps, as in a sudden crash.
        if (i == options.killAt) {
            engine::Log::info(fmt::format("[Headless] killed at frame {0}", engine::Time::frameCount()));
            ::kill(::getpid(), SIGKILL);
        }
        // raise returns after the handler has run, so the test below already sees the signal and
        // this frame is not ticked.
        if (i == options.termAt) ::raise(SIGTERM);
        if (g_stopSignal != 0) {
            engine::Log::info(fmt::format("[Headless] signal {0} at frame {1}: quitting", static_cast<int>(g_stopSignal),
                                          engine::Time::frameCount()));
            break;
        }
        const float dt = rr.frameTime(i, fixedDt);
        // The recorder's input, and then the bot's, must be in place before the tick that uses it.
        rr.pushFrame(i);
        // The bot keeps still during a replay, where its touches would mix with the recorded ones.
        if (options.autoplay && !rr.replaying()) autoplay.feed();
        // The test for above zero comes first and guards the modulo; a value of 60 logs at frames
        // 0, 60, 120 and so on.
        if (options.autoplay && options.botTrace > 0 && i % options.botTrace == 0) engine::Log::info(autoplay.describe());
        rt.tick(dt);
        // Counts completed ticks only: a signal noticed at i = 100 leaves 100.
        ++ran;
        if (!loadError.empty()) return 2;  // the runtime has logged the message
        // Checked after the tick, so the frame in which the last wanted level loads is still
        // counted.
        if (options.levels > 0 && levelChanges >= options.levels) break;
    }
    if (levelToken) rt.removeSceneLoadedListener(levelToken);
    rr.stop(ran);
    if (wrapToken) rt.removeSceneLoadedListener(wrapToken);
    if (options.autoplay) {
        // The log is closed with the final frame number before its summary is made.
        playLog.finish(engine::Time::frameCount());
        engine::Log::info(playLog.summary());
    }
    rt.quit();
    if (options.autoplay)
        engine::Log::info(fmt::format("[Headless] autoplay cleared {0} levels with {1} taps", autoplay.levelsCleared(),
                                      autoplay.taps()));
    // Read after the quit, which commits the saves, so these lines show the stored state.
    engine::Log::info(fmt::format("[Headless] coins {0}", engine::Prefs::getInt("COIN_DATA")));
    // The cast gives null for a missing asset or one of another type, and the line is then left
    // out.
    if (auto* main = dynamic_cast<Telvo::BaseDataSO*>(engine::AssetDatabase::current().load("data/DataSO")))
        engine::Log::info(fmt::format("[Headless] saved level {0}", main->level));
    engine::Log::info(fmt::format("[Headless] ran {0} frames", engine::Time::frameCount()));
    if (!rr.save("Headless")) return 3;
    return 0;
}

}  // namespace headless
