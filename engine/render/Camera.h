#pragma once
// A camera: the projection (perspective or orthographic), the clear settings and the conversions
// between world, viewport and screen space. Left-handed: the camera looks along its +Z axis.
// Viewport coordinates run 0..1 from the bottom-left corner of the camera's rectangle; screen
// coordinates are pixels from the bottom-left corner of the screen. In both, z is the distance
// in front of the camera along its forward axis.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"

#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    // Half the vertical size of the view in world units (orthographic).
    float orthographicSize = 5.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    // Drawing order: lower depth draws first.
    float depth = 0.0f;
    // Layers drawn: bit n set draws layer n.
    int cullingMask = -1;
    // Part of the screen drawn to, normalised (0..1).
    Rect rect{0, 0, 1, 1};

    // Width / height. Follows the pixel size unless set explicitly.
    [[nodiscard]] float aspect() const;
    void setAspect(float aspect);
    [[nodiscard]] bool hasExplicitAspect() const noexcept { return aspect_ > 0; }
    // Back to the aspect of the pixel rectangle.
    void resetAspect() { aspect_ = 0; }

    // The pixel rectangle on the screen, and its size.
    [[nodiscard]] Rect pixelRect() const;
    [[nodiscard]] int pixelWidth() const;
    [[nodiscard]] int pixelHeight() const;

    // World -> camera space (left-handed, +Z forward; the transform's scale is ignored).
    [[nodiscard]] Matrix4x4 worldToCameraMatrix() const;
    [[nodiscard]] Matrix4x4 cameraToWorldMatrix() const;
    // Camera space -> clip space, depth 0..1.
    [[nodiscard]] Matrix4x4 projectionMatrix() const;

    [[nodiscard]] Vector3 worldToViewportPoint(const Vector3& world) const;
    [[nodiscard]] Vector3 viewportToWorldPoint(const Vector3& viewport) const;
    [[nodiscard]] Vector3 worldToScreenPoint(const Vector3& world) const;
    [[nodiscard]] Vector3 screenToWorldPoint(const Vector3& screen) const;
    [[nodiscard]] Vector3 screenToViewportPoint(const Vector3& screen) const;
    [[nodiscard]] Vector3 viewportToScreenPoint(const Vector3& viewport) const;
    // The ray from the near plane through the point (perspective: away from the camera's position;
    // orthographic: along the forward axis).
    [[nodiscard]] Ray viewportPointToRay(const Vector2& viewport) const;
    [[nodiscard]] Ray screenPointToRay(const Vector2& screen) const;

    // Whether the camera draws objects of `layer`.
    [[nodiscard]] bool drawsLayer(int layer) const noexcept {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer) & 1u;
    }

    // The first enabled camera (in enabling order) whose object is tagged "MainCamera", or nullptr.
    [[nodiscard]] static Camera* main();
    // The enabled cameras, in drawing order (depth, then enabling order).
    [[nodiscard]] static std::vector<Camera*> allCameras();
    [[nodiscard]] static int allCamerasCount();

    // The screen size in pixels that cameras divide up (engine::Screen's).
    [[nodiscard]] static Vector2 screenSize();

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Camera>& t);

private:
    // Camera-space point from a viewport point (z = distance).
    [[nodiscard]] Vector3 viewportToCamera(const Vector3& viewport) const;
    float aspect_ = 0;  // 0: from the pixel rectangle
};

}  // namespace engine
