/*
 * Turns the pointer's screen position into a world-space ray from the main camera and tests it
 * against a plane or the physics colliders. The public casts share mainCamera() for the camera
 * lookup and pointerPosition() for the default input.
 */
#include "game/player/PhysicsHelper.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"

namespace {

// Callers must handle null; `where` puts their name in the logged error.
engine::Camera* mainCamera(const char* where) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) engine::Log::errorFormat("[PhysicsHelper::{0}] there is no main camera", where);
    return camera;
}

}  // namespace

engine::Vector2 PhysicsHelper::pointerPosition() {
    if (engine::Input::touchCount() > 0) return engine::Input::getTouch(0).position;
    return engine::Input::mousePosition();
}

engine::Vector3 PhysicsHelper::raycastPlane(const engine::Plane& plane) {
    return raycastPlane(plane, pointerPosition());
}

engine::Vector3 PhysicsHelper::raycastPlane(const engine::Plane& plane,
                                            const engine::Vector2& mousePosition) {
    engine::Camera* camera = mainCamera("raycastPlane");
    // The origin is also a possible real result, so a caller cannot tell a missing camera from the
    // returned point alone.
    if (!camera) return engine::Vector3(0);
    const engine::Ray ray = camera->screenPointToRay(mousePosition);
    // Starts at 0, which makes the ray's own origin the result when the plane test gives no
    // distance.
    float enter = 0;
    (void)plane.raycast(ray, enter);  // the distance counts whether or not the plane is met
    return ray.getPoint(enter);
}

std::optional<engine::RaycastHit> PhysicsHelper::raycast(int layerMask) {
    engine::Camera* camera = mainCamera("raycast");
    if (!camera) return std::nullopt;
    return engine::Physics::raycast(camera->screenPointToRay(pointerPosition()), kMaxDistance, layerMask);
}
