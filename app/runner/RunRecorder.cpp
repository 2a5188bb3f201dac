/*
 * Carries one run's input and timing into a recording or out of a replay. Preparation fills the
 * record path, the replay or neither, and the later steps test those two to decide what to do. The
 * calls follow the run: prepare, start, the time and events of each frame, stop, then save.
 */
#include "app/runner/RunRecorder.h"

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/Screen.h"

#include <fmt/format.h>

#include <cstdio>

namespace runner {

bool RunRecorder::prepare(const RunOptions& o) {
    recordPath_ = o.record;
    seed_ = o.seed;
    if (o.record.empty() && o.replay.empty()) return true;
    // Needed either way: it is kept in a new recording and handed to the loader to check a replay
    // against.
    recording_.content = engine::contentFingerprint(o.assetsDir);
    if (o.replay.empty()) return true;
    try {
        replay_ = engine::loadReplay(o.replay, recording_.content);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "--replay: %s\n", e.what());
        return false;
    }
    return true;
}

std::uint32_t RunRecorder::seed(std::uint32_t fallback) const {
    return replay_ ? replay_->seed : seed_ ? *seed_ : fallback;
}

void RunRecorder::start(std::uint32_t seed) {
    engine::Random::initState(static_cast<int>(seed));
    recording_.seed = seed;
    if (!recording()) return;
    // The observer captures this object's address, so the recorder must stay alive and in place
    // until stop() removes it.
    engine::setInputObserver([this](const engine::InputEvent& e) { recording_.events.push_back(e); });
    observing_ = true;
}

void RunRecorder::reproduceScreen() const {
    if (!replay_) return;
    engine::Screen::setResolution(replay_->screenWidth, replay_->screenHeight);
    engine::Screen::setDpi(replay_->screenDpi);
}

float RunRecorder::frameTime(long long frame, float dt) {
    if (replay_) dt = replay_->frameTime(frame);
    if (recording()) recording_.addFrameTime(frame, dt);
    return dt;
}

void RunRecorder::pushFrame(long long frame) {
    if (replay_) replay_->pushFrame(frame, cursor_);
}

void RunRecorder::stop(long long framesRun) {
    // Cleared only if start() set it, so a run that isn't recording leaves the input observer
    // untouched.
    if (observing_) engine::setInputObserver({});
    observing_ = false;
    if (!recording()) return;
    recording_.frames = framesRun;
    // Read at the end, so a screen resized during the run is recorded at its final size.
    recording_.screenWidth = engine::Screen::width();
    recording_.screenHeight = engine::Screen::height();
    recording_.screenDpi = engine::Screen::dpi();
}

bool RunRecorder::save(const char* who) {
    if (!recording()) return true;
    try {
        recording_.save(recordPath_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "--record: %s\n", e.what());
        return false;
    }
    engine::Log::info(fmt::format("[{0}] recorded {1} input events over {2} frames to {3}", who,
                                  recording_.events.size(), recording_.frames, recordPath_.string()));
    return true;
}

}  // namespace runner
