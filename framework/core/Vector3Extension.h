/*
 * Each function takes its vector by value, edits that private copy and returns it, so the caller's
 * vector stays as it was unless the result is assigned back.
 */
#pragma once
// Copies of a vector with one component replaced.

#include "engine/math/Math.h"

namespace Telvo {

class Vector3Extension {
public:
    [[nodiscard]] static constexpr engine::Vector3 WithX(engine::Vector3 v, float x) noexcept {
        v.x = x;
        return v;
    }
    [[nodiscard]] static constexpr engine::Vector3 WithY(engine::Vector3 v, float y) noexcept {
        v.y = y;
        return v;
    }
    [[nodiscard]] static constexpr engine::Vector3 WithZ(engine::Vector3 v, float z) noexcept {
        v.z = z;
        return v;
    }
};

}  // namespace Telvo
