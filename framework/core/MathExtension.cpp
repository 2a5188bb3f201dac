/*
 * Finds the nearest point on a line in two ways and measures distances to it. One way treats the
 * line as endless and ignores height while projecting; the other stays within the segment and
 * works in all three dimensions. Each distance function calls its projection and measures to the
 * result, so the two cannot disagree.
 */
#include "framework/core/MathExtension.h"

#include <algorithm>

namespace Telvo::Math {

engine::Vector3 MathExtension::closestPointOnLine(const engine::Vector3& pos, const engine::Vector3& lineP1,
                                                  const engine::Vector3& lineP2) {
    const engine::Vector3 toPos(pos.x - lineP1.x, 0.0f, pos.z - lineP1.z);
    const engine::Vector3 along(lineP2.x - lineP1.x, 0.0f, lineP2.z - lineP1.z);
    // For pos (3,5,4) and a line from (0,0,0) to (10,2,0), the factor is 30/100, giving (3,1,0).
    // This length is squared, hence the squared epsilon below.
    const float lengthSq = engine::math::dot(along, along);
    // Projection onto a (near) zero direction is zero, as for any vector projection.
    const engine::Vector3 projected = lengthSq < engine::math::kEpsilon * engine::math::kEpsilon
                                          ? engine::Vector3(0.0f)
                                          : along * (engine::math::dot(toPos, along) / lengthSq);
    return {lineP1.x + projected.x, (lineP1.y + lineP2.y) * 0.5f, lineP1.z + projected.z};
}

float MathExtension::distanceToLine(const engine::Vector3& pos, const engine::Vector3& lineP1,
                                    const engine::Vector3& lineP2) {
    return engine::math::distance(pos, closestPointOnLine(pos, lineP1, lineP2));
}

engine::Vector3 MathExtension::projectPointLine(const engine::Vector3& point,
                                                const engine::Vector3& lineStart,
                                                const engine::Vector3& lineEnd) {
    engine::Vector3 direction = lineEnd - lineStart;
    const float length = engine::math::magnitude(direction);
    if (length > 1e-6f) direction /= length;
    // Without the clamp the result could leave the segment: from (0,0,0) to (10,0,0), point
    // (12,3,0) gives 12, cut to 10.
    const float t = std::clamp(engine::math::dot(point - lineStart, direction), 0.0f, length);
    return lineStart + direction * t;
}

float MathExtension::distanceToLinePart(const engine::Vector3& point, const engine::Vector3& lineStart,
                                        const engine::Vector3& lineEnd) {
    return engine::math::distance(point, projectPointLine(point, lineStart, lineEnd));
}

}  // namespace Telvo::Math
