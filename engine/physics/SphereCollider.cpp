/*
 * Turns one stored radius into the physics shape and the world-space bounds; a changed value is
 * reported through shapeChanged, an equal one does nothing.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace engine {

void SphereCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius_;
    return s;
}

Bounds SphereCollider::computeBounds() const {
    const Vector3 s = glm::abs(transform().lossyScale());
    // Absolute values keep mirrored scales from shrinking the box: radius 0.5 under scale (1, -3,
    // 2) gives r = 1.5, passed on as 3 per axis.
    const float r = std::fabs(radius_) * std::max({s.x, s.y, s.z});
    return Bounds(transform().transformPoint(center()), Vector3(2.0f * r));
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.property<float>(
        "radius", [](const SphereCollider& c) { return c.radius(); },
        [](SphereCollider& c, const float& v) { c.setRadius(v); });
}

ENGINE_TYPE(SphereCollider, Collider)

}  // namespace engine
