#pragma once
// Where a camera is and how wide it sees: world position, world rotation, vertical field of view.

#include "engine/math/Math.h"

namespace engine {

struct CameraPose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    float fieldOfView = 60.0f;  // degrees, vertical

    // The pose a share `t` (0..1) of the way from `a` to `b`: position and field of view in a
    // straight line, rotation by the shortest way.
    static CameraPose lerp(const CameraPose& a, const CameraPose& b, float t) {
        return {math::lerp(a.position, b.position, t), math::slerp(a.rotation, b.rotation, t),
                math::lerp(a.fieldOfView, b.fieldOfView, t)};
    }
};

}  // namespace engine
