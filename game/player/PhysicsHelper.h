#pragma once
// Ray casts from the main camera through a screen position (pixels, origin at the bottom left).
// The current pointer position is the first touch of this frame, or the mouse without one.
// Without a main camera (no enabled camera tagged "MainCamera") an error is logged and the
// result is the origin or no hit.

#include "engine/math/Geometry.h"
#include "engine/physics/RaycastHit.h"

#include <optional>

class PhysicsHelper {
public:
    // raycastPlane(plane, the current pointer position).
    [[nodiscard]] static engine::Vector3 raycastPlane(const engine::Plane& plane);
    // The point of the camera's ray through `mousePosition` at the distance the plane test gives,
    // whether or not the ray meets the plane (behind the camera, or the ray's origin when it runs
    // parallel to the plane).
    [[nodiscard]] static engine::Vector3 raycastPlane(const engine::Plane& plane,
                                                      const engine::Vector2& mousePosition);
    // The closest hit of the camera's ray through the current pointer position, at most
    // kMaxDistance away, against colliders whose layer is in `layerMask`.
    [[nodiscard]] static std::optional<engine::RaycastHit> raycast(int layerMask);

    static constexpr float kMaxDistance = 1000.0f;

    // The current pointer position (see above).
    [[nodiscard]] static engine::Vector2 pointerPosition();
};
