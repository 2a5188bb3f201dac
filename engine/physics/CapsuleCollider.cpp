/*
 * Supplies the capsule form of a collider. shape reports the local values unscaled, whereas
 * computeBounds works in world space from the segment and radius that worldSegment derives.
 * Setters ignore an unchanged value and otherwise call shapeChanged.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

void CapsuleCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (height == height_) return;
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    // Checked before anything is stored, because worldSegment uses direction_ as a vector index.
    if (axis < 0 || axis > 2)
        throw std::out_of_range("[CapsuleCollider::setDirection] the axis is 0 (X), 1 (Y) or 2 (Z)");
    if (axis == direction_) return;
    direction_ = axis;
    shapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

void CapsuleCollider::worldSegment(Vector3& a, Vector3& b, float& r) const {
    const Vector3 s = glm::abs(transform().lossyScale());
    const int axis = direction_;
    // The caps stay round under uneven scale by taking the larger of the two scales across the
    // axis. Radius 0.5, height 2, axis Y and scale (1, 3, 2) give r = 1 and half = 3 - 1 = 2.
    r = std::fabs(radius_) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // The floor at zero collapses the segment to a point when the caps use up the whole height,
    // which leaves a sphere.
    const float half = std::max(0.0f, std::fabs(height_) * s[axis] * 0.5f - r);
    Vector3 dir(0);
    dir[axis] = 1.0f;
    dir = transform().rotation() * dir;
    const Vector3 c = transform().transformPoint(center());
    a = c + dir * half;
    b = c - dir * half;
}

Bounds CapsuleCollider::computeBounds() const {
    Vector3 a, b;
    float r;
    worldSegment(a, b, r);
    Bounds out;
    // Encloses the spheres at both segment ends, which bound the cylinder between them as well.
    out.setMinMax(glm::min(a, b) - Vector3(r), glm::max(a, b) + Vector3(r));
    return out;
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.property<float>(
         "radius", [](const CapsuleCollider& c) { return c.radius(); },
         [](CapsuleCollider& c, const float& v) { c.setRadius(v); })
        .property<float>(
            "height", [](const CapsuleCollider& c) { return c.height(); },
            [](CapsuleCollider& c, const float& v) { c.setHeight(v); })
        .property<int>(
            "direction", [](const CapsuleCollider& c) { return c.direction(); },
            [](CapsuleCollider& c, const int& v) { c.setDirection(v); });
}

ENGINE_TYPE(CapsuleCollider, Collider)

}  // namespace engine
