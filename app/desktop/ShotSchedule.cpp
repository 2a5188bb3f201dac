/*
 * Decides which frames are captured and writes them: on a key press, at set frame numbers, when a
 * condition on the running scene comes true, and on the last frame. needsDraw() tells whether a
 * waiting shot needs the frame's pixels; shootDue() then reads them from the back buffer, so it
 * must run after drawing and before the swap. Both work on the same pending flags and on one state
 * per condition, which goes from Waiting through ShootNext to Done.
 */
#include "app/desktop/ShotSchedule.h"

#include "app/desktop/Screenshot.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/AudioSO.h"

namespace desktop {

namespace {

// The conditions of --screenshot-when (see Options::screenshotsWhen).
bool shotConditionHolds(const std::string& when) {
    // "active=Door" splits into "active" and "Door". Without a '=', npos + 1 wraps round to 0 and
    // both parts are the whole text.
    const auto eq = when.find('=');
    const std::string kind = when.substr(0, eq), name = when.substr(eq + 1);
    if (kind == "active") {
        const engine::SceneObject* o = engine::Runtime::current().find(name);
        return o && o->activeInHierarchy();
    }
    if (kind == "sound") {
        const Telvo::AudioManager* m = Telvo::AudioManager::instance();
        if (!m) return false;
        for (const Telvo::AudioElement& e : m->playingAudioElements())
            if (const Telvo::AudioSO* so = e.audioSO.get(); so && so->name() == name) return true;
        return false;
    }
    if (kind == "live") {
        const engine::Camera* main = engine::Camera::main();
        const auto* brain = main ? main->getComponent<engine::CameraBrain>() : nullptr;
        const engine::VirtualCamera* live = brain ? brain->activeVirtualCamera() : nullptr;
        // A camera still being blended to does not count yet, so the shot shows its own view and
        // not a mixture.
        return live && !brain->isBlending() && live->sceneObject().name() == name;
    }
    return false;
}

}  // namespace

ShotSchedule::ShotSchedule(const Options& options)
    : options_(options), when_(options.screenshotsWhen.size(), When::Waiting) {}

bool ShotSchedule::needsDraw(long long frame) const {
    if (keyPressed_ || clearedPending_) return true;
    for (const auto& shot : options_.screenshotsAt)
        if (shot.first == frame) return true;
    for (const When w : when_)
        if (w == When::ShootNext) return true;
    return false;
}

bool ShotSchedule::shoot(const std::filesystem::path& file, int drawW, int drawH, bool forThePlayer) const {
    const std::string error = writePng(file, captureFrame(drawW, drawH));
    if (error.empty() && forThePlayer)  // a plain line: the player pressed the key and looks for the file
        engine::Log::infoFormat("Screenshot saved as {0}", std::filesystem::absolute(file).string());
    else if (error.empty())
        engine::Log::infoFormat("[Desktop] screenshot written to {0}", file.string());
    else
        engine::Log::errorFormat("[Desktop] screenshot failed: {0}", error);
    return error.empty();
}

// A failed shot makes the result false but does not stop the others due on this frame.
bool ShotSchedule::shootDue(long long frame, int drawW, int drawH) {
    bool ok = true;
    if (keyPressed_) {
        shoot(nextScreenshotName(std::filesystem::current_path()), drawW, drawH, true);  // a failure is logged only
        keyPressed_ = false;
    }
    for (const auto& [at, file] : options_.screenshotsAt)
        if (at == frame && !shoot(file, drawW, drawH)) ok = false;
    // A condition seen at the end of one frame is shot on the next, which is drawn for it.
    for (size_t i = 0; i < when_.size(); ++i) {
        if (when_[i] == When::ShootNext) {
            // Marked done before writing, so a shot that fails is not tried again on every later
            // frame.
            when_[i] = When::Done;
            if (!shoot(options_.screenshotsWhen[i].second, drawW, drawH)) ok = false;
        } else if (when_[i] == When::Waiting && shotConditionHolds(options_.screenshotsWhen[i].first)) {
            when_[i] = When::ShootNext;
        }
    }
    if (clearedPending_) {
        clearedPending_ = false;
        if (!shoot(options_.screenshotCleared, drawW, drawH)) ok = false;
    }
    // Frames count from 0: with frames = 100 the final shot is taken on frame 99. Without a frame
    // limit there is none.
    if (!options_.screenshot.empty() && options_.frames > 0 && frame + 1 == options_.frames) {
        finalWritten_ = shoot(options_.screenshot, drawW, drawH);
        if (!finalWritten_) ok = false;
    }
    return ok;
}

}  // namespace desktop
