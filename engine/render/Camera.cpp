/*
 * Converts points between world, viewport (0..1 across the camera's rectangle) and screen pixels,
 * builds the view and projection matrices, and lists enabled cameras in the RenderWorld. World and
 * viewport are linked by the transform's position and rotation plus the lens settings, viewport
 * and screen by pixelRect(); conversions between world and screen chain the two. The projection
 * matrix and the point conversions share aspect(), so an explicit aspect changes both.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The portrait phone screen the game is authored for, used when the screen reports no size.
constexpr float kDefaultScreenWidth = static_cast<float>(Screen::kDefaultWidth);
constexpr float kDefaultScreenHeight = static_cast<float>(Screen::kDefaultHeight);
}  // namespace

Camera::Camera() = default;
Camera::~Camera() = default;

Vector2 Camera::screenSize() {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // Both sizes must be positive; if either is not, both are replaced, so the result never mixes
    // a real side with a default one.
    if (w > 0 && h > 0) return {w, h};
    return {kDefaultScreenWidth, kDefaultScreenHeight};
}

// Clamps the edges rather than the size: x = -0.25 with width 1 covers 0 to 0.75 of the screen, or
// 750 of 1000 pixels. The max() calls turn a negative width or height into an empty rectangle
// instead of an inverted one.
Rect Camera::pixelRect() const {
    const Vector2 s = screenSize();
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f),
                y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return Rect::minMax(x0 * s.x, y0 * s.y, std::max(x0, x1) * s.x, std::max(y0, y1) * s.y);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

// An explicit aspect wins. Otherwise the ratio follows the pixel rectangle on each call, and an
// empty rectangle takes the default screen's ratio to avoid dividing by zero.
float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    const Rect r = pixelRect();
    if (r.width <= 0 || r.height <= 0) return kDefaultScreenWidth / kDefaultScreenHeight;
    return r.width / r.height;
}

void Camera::setAspect(float aspect) {
    // Written as !(aspect > 0) so that NaN is rejected too. A rejected value leaves the previous
    // aspect in force.
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        Log::warning(fmt::format("Camera '{0}': ignoring aspect {1} (it must be positive)", name(), aspect));
        return;
    }
    aspect_ = aspect;
}

Matrix4x4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    // Scale is fixed at one, so a scaled object or parent does not stretch the view, and the
    // matrix agrees with the point conversions, which also ignore scale.
    return math::trs(t.position(), t.rotation(), math::kOne);
}

// Left-handed with depth from 0 to 1, looking along +z. orthographicSize is half the height: size
// 5 at aspect 0.5 shows 10 units high and 5 wide. fieldOfView is the vertical angle in degrees.
Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return glm::orthoLH_ZO(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                               orthographicSize, nearClipPlane, farClipPlane);
    return glm::perspectiveLH_ZO(fieldOfView * math::kDeg2Rad, a, nearClipPlane, farClipPlane);
}

// Half the view's height and width at distance `z` in front of the camera.
Vector3 Camera::viewportToCamera(const Vector3& vp) const {
    // With a 60 degree field of view and z = 10, halfH is 10 × tan(30°), about 5.77.
    const float halfH =
        orthographic ? orthographicSize : vp.z * std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    const float halfW = halfH * aspect();
    return {(vp.x * 2.0f - 1.0f) * halfW, (vp.y * 2.0f - 1.0f) * halfH, vp.z};
}

// The returned z is the distance along the camera's forward axis. Behind a perspective camera it
// is negative, which also makes halfH negative and mirrors x and y, so check z before using them.
Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
    const Transform& t = transform();
    const Vector3 c = glm::inverse(t.rotation()) * (world - t.position());
    float halfH = orthographic ? orthographicSize : c.z * std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    // Keeps the divisor away from zero without changing its sign; off-axis points in that plane
    // get very large coordinates.
    if (std::fabs(halfH) < 1e-12f) halfH = halfH < 0 ? -1e-12f : 1e-12f;  // a point in the camera's plane
    const float halfW = halfH * aspect();
    return {c.x / halfW * 0.5f + 0.5f, c.y / halfH * 0.5f + 0.5f, c.z};
}

// The z given is depth along the forward axis, not straight-line distance to the point. Passing
// back a result of worldToViewportPoint, z included, returns the original point.
Vector3 Camera::viewportToWorldPoint(const Vector3& viewport) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * viewportToCamera(viewport);
}

Vector3 Camera::viewportToScreenPoint(const Vector3& v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::screenToViewportPoint(const Vector3& s) const {
    const Rect r = pixelRect();
    // An empty rectangle yields 0 on that axis instead of a division by zero.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

// Rays start on the near plane, not at the camera. Orthographic rays are all parallel to forward;
// perspective ones fan out from the camera's position, so nearClipPlane must be above 0 there, or
// no direction is left between the two points.
Ray Camera::viewportPointToRay(const Vector2& viewport) const {
    const Vector3 onNear = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return Ray(onNear, transform().forward());
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::screenPointToRay(const Vector2& screen) const {
    // The zero depth is a filler; only x and y are passed on.
    const Vector3 v = screenToViewportPoint({screen.x, screen.y, 0.0f});
    return viewportPointToRay({v.x, v.y});
}

void Camera::onEnable() { RenderWorld::current().add(this); }

void Camera::onDisable() {
    // The world lists raw pointers, so the camera has to leave it before it is destroyed. The
    // world itself may already be gone by then.
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

// Returns the first tagged camera in the world's list order; depth plays no part. Disabled cameras
// are not found, as they have left the list.
Camera* Camera::main() {
    RenderWorld* w = RenderWorld::find();
    if (!w) return nullptr;
    for (Camera* c : w->cameras())
        if (c->sceneObject().compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    RenderWorld* w = RenderWorld::find();
    if (!w) return {};
    // Sorts a copy, leaving the world's own order alone. Lower depth comes first, and cameras of
    // equal depth keep their listed order.
    std::vector<Camera*> out = w->cameras();
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::allCamerasCount() {
    RenderWorld* w = RenderWorld::find();
    return w ? static_cast<int>(w->cameras().size()) : 0;
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("rect", &Camera::rect)
        // 0 means "from the pixel rectangle".
        .property<float>(
            "aspect", [](const Camera& c) { return c.hasExplicitAspect() ? c.aspect() : 0.0f; },
            [](Camera& c, const float& a) {
                // Zero, negative and NaN values all clear the explicit aspect, so a stored 0
                // restores the automatic one.
                if (a > 0)
                    c.setAspect(a);
                else
                    c.resetAspect();
            });
}

ENGINE_TYPE(Camera, Component)
ENGINE_ENUM(CameraClearFlags, CameraClearFlags::Skybox, CameraClearFlags::SolidColor, CameraClearFlags::Depth,
            CameraClearFlags::Nothing)

}  // namespace engine
