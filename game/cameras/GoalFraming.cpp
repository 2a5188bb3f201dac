/*
 * Steers a follow camera by rewriting its two offsets every frame. The authored offsets are
 * captured once, before the first rewrite, and all later values are worked out from them. setGoal
 * and clearGoal only store the goal and mark a change; lateUpdate then runs solve when due, glides
 * the current offset and lean toward its answer, and writes their sums to the camera. The search
 * tests poses from poseAt with the checks in CloseUpFraming.
 */
#include "game/cameras/GoalFraming.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/cameras/CloseUpFraming.h"

#include <cmath>

using engine::Bounds;
using engine::CameraPose;
using engine::Vector3;
namespace math = engine::math;

namespace {

// Dropping the height keeps the lean level: a goal on a hill does not raise the view.
Vector3 horizontal(const Vector3& v) { return {v.x, 0, v.z}; }

constexpr float kZoomStep = 0.05f;
constexpr float kLeanStep = 0.1f;
// Pull-back steps tried when the glide passes a solid collider.
constexpr float kClearStep = 1.1f;
constexpr int kClearTries = 24;

}  // namespace

engine::VirtualCamera* GoalFraming::camera() {
    if (!camera_) camera_.reset(getComponent<engine::VirtualCamera>());
    return camera_.get();
}

bool GoalFraming::capture() {
    // A second capture would read offsets that lateUpdate has already changed and take them for
    // the authored ones.
    if (captured_) return true;
    engine::VirtualCamera* cam = camera();
    if (!cam) {
        engine::Log::warningFormat(
            "[GoalFraming::capture] '{0}' has no VirtualCamera: put GoalFraming beside the play view's camera.",
            sceneObject().name());
        return false;
    }
    baseOffset_ = cam->followOffset;
    baseLookAt_ = cam->lookAtOffset;
    offset_ = baseOffset_;
    lean_ = Vector3(0);
    captured_ = true;
    return true;
}

void GoalFraming::start() { capture(); }

void GoalFraming::setGoal(const Bounds& goal) {
    // An equal box handed in every frame is no change, so the search keeps to its interval; a
    // moving box triggers one each frame.
    if (!goal_ || goal_->center != goal.center || goal_->extents != goal.extents) goalChanged_ = true;
    goal_ = goal;
}

void GoalFraming::clearGoal() {
    if (goal_) goalChanged_ = true;
    goal_.reset();
}

CameraPose GoalFraming::poseAt(const Vector3& vehicle, const Vector3& offset, const Vector3& lean) const {
    CameraPose pose;
    pose.position = vehicle + lean + offset;
    // Vehicle and lean cancel out here, leaving baseLookAt_ - offset, so leaning cannot turn the
    // view.
    const Vector3 toLook = vehicle + baseLookAt_ + lean - pose.position;
    pose.rotation = math::sqrMagnitude(toLook) > 1e-12f ? math::lookRotation(toLook, math::kUp) : pose.rotation;
    const engine::VirtualCamera* cam = camera_.get();
    pose.fieldOfView = cam ? cam->fieldOfView : 60.0f;
    return pose;
}

bool GoalFraming::shows(const CameraPose& pose, const Bounds& b) const {
    // The test's view is a share of the real one, so what it passes stands clear of the edges.
    CameraPose inner = pose;
    // The tangent is scaled, not the angle, because distances on the screen follow the tangent: 60
    // degrees becomes about 50.7. The width shrinks by the same share through the aspect.
    const float tanHalf = std::tan(pose.fieldOfView * 0.5f * math::kDeg2Rad) * kViewShare;
    inner.fieldOfView = 2.0f * std::atan(tanHalf) * math::kRad2Deg;
    const engine::Camera* main = engine::Camera::main();
    return CloseUpFraming::shows(inner, CloseUpFraming::viewAspect(), main ? main->nearClipPlane : 0.3f, b);
}

// Needs a goal to be set; offset and lean are written only on success. The small tolerance in the
// loops lets the last step run despite float rounding.
bool GoalFraming::solve(const Vector3& vehicle, float maxZoom, Vector3& offset, Vector3& lean) const {
    const Bounds& goal = *goal_;
    const Bounds car(vehicle, vehicleExtents * 2.0f);
    const Vector3 toGoal = horizontal(goal.center - vehicle);
    // The least pull-back that shows both, leaning no more than it needs at that distance.
    for (float zoom = 1.0f; zoom <= maxZoom + 1e-4f; zoom += kZoomStep)
        for (float share = 0.0f; share <= kMaxLean + 1e-4f; share += kLeanStep) {
            const Vector3 o = baseOffset_ * zoom, l = toGoal * share;
            const CameraPose pose = poseAt(vehicle, o, l);
            if (!shows(pose, car) || !shows(pose, goal)) continue;
            if (CloseUpFraming::blocked(pose.position)) continue;
            offset = o;
            lean = l;
            return true;
        }
    return false;
}

void GoalFraming::lateUpdate() {
    engine::VirtualCamera* cam = camera();
    // The camera is tested first, so a missing one is not logged again every frame.
    if (!cam || !capture()) return;
    const engine::Transform* target = cam->follow.get();
    if (!target) return;
    const Vector3 vehicle = target->position();

    const float dt = engine::Time::deltaTime();
    sinceSolve_ += dt;
    if (goalChanged_ || sinceSolve_ >= kSolveInterval) {
        wantedOffset_ = baseOffset_;
        wantedLean_ = Vector3(0);
        // The limit depends on the last search: a goal that needs a zoom of 1.75 is kept if one
        // was being framed, but is not newly taken up.
        framing_ = goal_ && solve(vehicle, framing_ ? kKeepZoom : kMaxZoom, wantedOffset_, wantedLean_);
        if (!framing_) {
            wantedOffset_ = baseOffset_;
            wantedLean_ = Vector3(0);
        }
        goalChanged_ = false;
        sinceSolve_ = 0;
    }
    // The wanted values may jump at each search; the velocities carried between frames turn that
    // into a smooth move. The pull-back below stays in offset_, so the next frame glides on from
    // there. Its 24 steps lengthen the offset at most about 9.85 times.
    offset_ = math::smoothDamp(offset_, wantedOffset_, offsetVelocity_, smoothTime, dt);
    lean_ = math::smoothDamp(lean_, wantedLean_, leanVelocity_, smoothTime, dt);

    // On the way the view may pass over something tall: it pulls back along its line instead.
    for (int i = 0; i < kClearTries && CloseUpFraming::blocked(vehicle + lean_ + offset_); ++i) offset_ *= kClearStep;

    // The lean moves the camera and its look point alike: the view pans, it never turns, so up on
    // the screen stays the way the joystick steers.
    cam->followOffset = offset_ + lean_;
    // Added to the authored look offset, not to the camera's current one, so the lean does not
    // pile up from frame to frame.
    cam->lookAtOffset = baseLookAt_ + lean_;
}

void GoalFraming::reflect(engine::TypeBuilder<GoalFraming>& t) {
    t.field("smoothTime", &GoalFraming::smoothTime).field("vehicleExtents", &GoalFraming::vehicleExtents);
}

ENGINE_TYPE(GoalFraming, engine::Component)
