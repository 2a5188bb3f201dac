#pragma once
// Line geometry on three-dimensional points.

#include "engine/math/Math.h"

namespace Telvo::Math {

class MathExtension {
public:
    // The point of the infinite line through lineP1 and lineP2 nearest to `pos`, measured in the
    // horizontal plane, at the height halfway between the two line points. A line whose points
    // coincide horizontally gives lineP1's horizontal position.
    [[nodiscard]] static engine::Vector3 closestPointOnLine(const engine::Vector3& pos,
                                                            const engine::Vector3& lineP1,
                                                            const engine::Vector3& lineP2);
    // The distance in space from `pos` to closestPointOnLine(pos, lineP1, lineP2).
    [[nodiscard]] static float distanceToLine(const engine::Vector3& pos, const engine::Vector3& lineP1,
                                              const engine::Vector3& lineP2);
    // The point of the segment lineStart..lineEnd nearest to `point` (lineStart for an empty segment).
    [[nodiscard]] static engine::Vector3 projectPointLine(const engine::Vector3& point,
                                                          const engine::Vector3& lineStart,
                                                          const engine::Vector3& lineEnd);
    // The distance from `point` to projectPointLine(point, lineStart, lineEnd).
    [[nodiscard]] static float distanceToLinePart(const engine::Vector3& point,
                                                  const engine::Vector3& lineStart,
                                                  const engine::Vector3& lineEnd);
};

}  // namespace Telvo::Math
