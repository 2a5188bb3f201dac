/*
 * Points the object's forward axis at the main camera's ground position on every update, and
 * leaves the rotation alone when there is no camera.
 */
#include "game/cameras/LookCamera.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

LookCamera::LookCamera() = default;
LookCamera::~LookCamera() = default;

void LookCamera::update() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Transform& self = transform();
    const engine::Vector3 own = self.position();
    const engine::Vector3 camPos = cam->transform().position();
    // Dropping the height difference keeps the object upright however high the camera is.
    const engine::Vector3 toward(camPos.x - own.x, 0.0f, camPos.z - own.z);
    if (engine::math::sqrMagnitude(toward) < engine::math::kEpsilon * engine::math::kEpsilon)
        return;  // right below
    self.setRotation(engine::math::lookRotation(toward, engine::math::kUp));
}

ENGINE_TYPE(LookCamera, engine::Component)
