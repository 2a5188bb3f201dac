#pragma once
// The result of a ray cast. The collider pointer is valid until that collider is destroyed.

#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{0};    // world position of the hit
    Vector3 normal{0};   // unit surface normal at the hit, facing the ray
    float distance = 0;  // from the ray's origin, in world units
    Collider* collider = nullptr;
    int triangleIndex = -1;  // mesh colliders: the triangle hit

    [[nodiscard]] Transform* transform() const;
    [[nodiscard]] Rigidbody* rigidbody() const;
};

}  // namespace engine
