#pragma once
// One point of contact between two colliders, as seen from one of them.

#include "engine/math/Math.h"

namespace engine {

class Collider;

struct ContactPoint {
    Vector3 point{0};      // world position, midway between the two surfaces
    Vector3 normal{0};     // unit normal pointing from the other collider toward this one
    float separation = 0;  // distance between the surfaces; negative while they overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

}  // namespace engine
