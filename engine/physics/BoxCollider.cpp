/*
 * Supplies the box form of a collider: shape hands out the unscaled local size, while
 * computeBounds applies the object's matrix to get a world box. A changed size is announced
 * through shapeChanged.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

void BoxCollider::setSize(const Vector3& size) {
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size_;
    return s;
}

Bounds BoxCollider::computeBounds() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    const Vector3 c(m * Vector4(center(), 1.0f));
    const Vector3 e = glm::abs(size_) * 0.5f;
    // Extent of the turned and scaled box along each world axis.
    Vector3 we;
    for (int i = 0; i < 3; ++i)
        we[i] = std::fabs(m[0][i]) * e.x + std::fabs(m[1][i]) * e.y + std::fabs(m[2][i]) * e.z;
    return Bounds(c, we * 2.0f);
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.property<Vector3>(
        "size", [](const BoxCollider& c) { return c.size(); },
        [](BoxCollider& c, const Vector3& v) { c.setSize(v); });
}

ENGINE_TYPE(BoxCollider, Collider)

}  // namespace engine
