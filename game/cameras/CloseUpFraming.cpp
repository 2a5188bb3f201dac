/*
 * Measures what is drawn of a group of objects and finds a camera pose that shows it. The box from
 * drawnBounds goes to place, which keeps the camera's current pose if shows accepts it and blocked
 * does not object, and otherwise takes a new one from frame. There, candidate poses are tried in
 * turn until blocked leaves one free. Nothing is remembered between calls, so GoalFraming can use
 * the same tests in its own search.
 */
#include "game/cameras/CloseUpFraming.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vcam/VirtualCamera.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace CloseUpFraming {

using engine::Bounds;
using engine::CameraPose;
using engine::Vector3;
namespace math = engine::math;

namespace {

bool under(const engine::Transform& t, const engine::SceneObject& ancestor) {
    for (const engine::Transform* p = &t; p; p = p->parent())
        if (&p->sceneObject() == &ancestor) return true;
    return false;
}

std::array<Vector3, 8> corners(const Bounds& b) {
    std::array<Vector3, 8> c{};
    for (int i = 0; i < 8; ++i)
        c[static_cast<size_t>(i)] = {i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                                     i & 4 ? b.max().z : b.min().z};
    return c;
}

}  // namespace

Bounds drawnBounds(engine::SceneObject& root, const std::vector<engine::SceneObject*>& skip) {
    Bounds out;
    bool any = false;
    for (engine::MeshRenderer* r : root.getComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Transform& t = r->transform();
        bool left = false;
        for (engine::SceneObject* s : skip) left = left || (s && under(t, *s));
        // The walk does not stop at root: a virtual camera on root or above it leaves every
        // renderer out, and the zero-size box below is returned.
        for (const engine::Transform* p = &t; p && !left; p = p->parent())
            left = p->sceneObject().getComponent<engine::VirtualCamera>() != nullptr;
        if (left) continue;
        if (any) {
            out.encapsulate(r->bounds());
        } else {
            // The first box is copied, not merged, so the default value of out never widens the
            // union.
            out = r->bounds();
            any = true;
        }
    }
    if (!any) out = Bounds(root.transform().position(), Vector3(0));
    return out;
}

bool shows(const CameraPose& pose, float aspect, float nearPlane, const Bounds& b) {
    const float tanV = std::tan(pose.fieldOfView * 0.5f * math::kDeg2Rad);
    const float tanH = tanV * aspect;
    const engine::Quaternion toCamera = glm::inverse(pose.rotation);
    for (const Vector3& c : corners(b)) {
        const Vector3 local = toCamera * (c - pose.position);  // +Z is the view direction
        // This also rejects corners behind the camera, for which the side tests below would mean
        // nothing.
        if (local.z <= nearPlane) return false;
        // The view widens with depth: at 60 degrees and aspect 0.5, a corner 10 units ahead may
        // lie about 5.77 up or down and 2.89 sideways.
        if (std::fabs(local.x) > local.z * tanH + 1e-4f || std::fabs(local.y) > local.z * tanV + 1e-4f) return false;
    }
    return true;
}

bool blocked(const Vector3& p) {
    for (engine::Collider* c :
         engine::Physics::overlapSphere(p, kClearance, engine::Physics::kAllLayers, engine::QueryTriggerInteraction::Ignore))
        if (!c->isTrigger()) return true;
    // Anything solid straight above: the point is under the ground or under a roof.
    constexpr float kLook = 200.0f;
    for (const engine::RaycastHit& h : engine::Physics::raycastAll(p + Vector3(0, kLook, 0), {0, -1, 0}, kLook,
                                                                  engine::Physics::kAllLayers,
                                                                  engine::QueryTriggerInteraction::Ignore))
        if (h.collider && !h.collider->isTrigger() && h.point.y > p.y) return true;
    return false;
}

CameraPose frame(const Bounds& b, float fov, float aspect) {
    const float halfV = fov * 0.5f * math::kDeg2Rad;
    const float halfH = std::atan(std::tan(halfV) * aspect);
    // The lower limit keeps a point-like box, such as the fallback of drawnBounds, from putting
    // the camera on its centre.
    const float radius = std::max(math::magnitude(b.extents), 0.5f);
    // A sphere touches the sides of the view at radius / sin(half angle). With radius 1, 60
    // degrees and aspect 0.5, the narrower half angle is about 16.1 degrees, so fit is about 3.61
    // * 1.15 = 4.15.
    const float fit = radius / std::sin(std::min(halfV, halfH)) * kMargin;
    CameraPose pose;
    pose.fieldOfView = fov;
    // Steeper comes before farther: 45, 55, 65 and 75 degrees are tried at each of seven
    // distances, from fit to about 3.81 * fit.
    for (float distance = fit; distance < fit * 4.0f; distance *= 1.25f)
        for (float pitch = kPitchDegrees; pitch <= 80.0f; pitch += 10.0f) {
            const engine::Quaternion q = math::euler(pitch, 180.0f, 0.0f);
            pose.rotation = q;
            pose.position = b.center - q * Vector3(0, 0, 1) * distance;
            if (!blocked(pose.position)) return pose;
        }
    // Nothing free nearby: straight above, out of everything's way.
    pose.rotation = math::euler(89.0f, 180.0f, 0.0f);
    pose.position = b.center + Vector3(0, fit * 4.0f + b.extents.y, 0);
    return pose;
}

float viewAspect() {
    if (engine::Camera* main = engine::Camera::main()) return main->aspect();
    const int w = engine::Screen::width(), h = engine::Screen::height();
    return w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 9.0f / 16.0f;
}

void place(engine::VirtualCamera& camera, const Bounds& b) {
    // Cleared before the early return, so a camera that keeps its pose also stops following.
    camera.follow.reset();
    camera.lookAt.reset();
    const float aspect = viewAspect();
    const float nearPlane = engine::Camera::main() ? engine::Camera::main()->nearClipPlane : 0.3f;
    const CameraPose now = camera.pose();
    if (shows(now, aspect, nearPlane, b) && !blocked(now.position)) return;
    const CameraPose placed = frame(b, camera.fieldOfView, aspect);
    camera.transform().setPositionAndRotation(placed.position, placed.rotation);
}

}  // namespace CloseUpFraming
