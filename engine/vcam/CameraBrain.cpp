/*
 * Each step asks the VirtualCameraSystem for the live camera, cuts or starts a blend when it
 * differs from the previous one, and hands the resulting pose to apply. The pose recorded there is
 * where a blend begins when the previous one was interrupted or its camera is gone. Enabling
 * clears this state and registers the brain, and disabling unregisters it.
 */
#include "engine/vcam/CameraBrain.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/vcam/VirtualCamera.h"
#include "engine/vcam/VirtualCameraSystem.h"

#include <algorithm>

namespace engine {

CameraBrain::CameraBrain() = default;
CameraBrain::~CameraBrain() = default;

void CameraBrain::step(float dt) {
    VirtualCameraSystem& system = Runtime::current().module<VirtualCameraSystem>();
    VirtualCamera* best = system.liveCamera();
    if (!best) {
        // Nothing to show: the camera stays where it is.
        live_.reset();
        from_.reset();
        // hasPose_ stays set, so a camera that turns up later is blended to from the last view
        // instead of being cut to.
        blending_ = false;
        return;
    }
    bool started = false;
    if (best != live_.get()) {
        if (!hasPose_ || defaultBlend.time <= 0) {
            blending_ = false;  // the first camera shown, or a cut
        } else {
            if (blending_) {
                // Interrupted: the new blend starts from what is on screen now.
                from_.reset();
                fromPose_ = pose_;
            } else if (VirtualCamera* old = live_.get()) {
                from_.reset(old);
                fromPose_ = old->pose();
            } else {
                from_.reset();
                fromPose_ = pose_;  // the old camera is gone: from its last view
            }
            blending_ = true;
            started = true;
            elapsed_ = 0;
            duration_ = defaultBlend.time;
            curve_ = defaultBlend.curve;
        }
        live_.reset(best);
    }

    const CameraPose target = best->pose();
    CameraPose shown = target;
    if (blending_) {
        // The step that starts a blend leaves elapsed_ at 0, and a negative dt cannot run it
        // backwards.
        if (!started) elapsed_ += std::max(0.0f, dt);
        // The outgoing camera is tracked while it exists, so a blend follows a moving view.
        if (VirtualCamera* old = from_.get()) fromPose_ = old->pose();
        // With a duration of 2 s and 0.5 s elapsed, t is 0.25 before easing. From 1 on, the blend
        // ends and shown keeps the exact target pose.
        const float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
        if (t >= 1.0f) {
            blending_ = false;
            from_.reset();
        } else {
            // The clamp keeps a curve that overshoots from pushing the pose past either end.
            shown = CameraPose::lerp(fromPose_, target, std::clamp(Ease::evaluate(curve_, t), 0.0f, 1.0f));
        }
    }
    apply(shown);
}

void CameraBrain::apply(const CameraPose& pose) {
    transform().setPositionAndRotation(pose.position, pose.rotation);
    if (Camera* cam = getComponent<Camera>()) cam->fieldOfView = pose.fieldOfView;
    pose_ = pose;
    hasPose_ = true;
}

void CameraBrain::onEnable() {
    // Forgetting the pose makes the first camera after enabling a cut, not a blend from an old
    // view.
    hasPose_ = false;
    blending_ = false;
    live_.reset();
    from_.reset();
    Runtime::current().module<VirtualCameraSystem>().add(*this);
}

void CameraBrain::onDisable() {
    if (Runtime* rt = Runtime::currentOrNull())
        if (VirtualCameraSystem* s = rt->findModule<VirtualCameraSystem>()) s->remove(*this);
}

void CameraBrain::reflect(TypeBuilder<CameraBrain>& t) {
    t.field("defaultBlend", &CameraBrain::defaultBlend)
        .field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}
ENGINE_TYPE(CameraBrain, Component)

}  // namespace engine
