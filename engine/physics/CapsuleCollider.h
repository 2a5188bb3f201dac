#pragma once
// A capsule collider: a cylinder with half-sphere caps along one local axis. `height` is the
// total length, caps included; a height below twice the radius gives a sphere.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    enum Direction { X = 0, Y = 1, Z = 2 };

    [[nodiscard]] float radius() const noexcept { return radius_; }
    void setRadius(float radius);
    [[nodiscard]] float height() const noexcept { return height_; }
    void setHeight(float height);
    [[nodiscard]] int direction() const noexcept { return direction_; }
    // 0 = X, 1 = Y, 2 = Z; other values throw std::out_of_range.
    void setDirection(int axis);

    [[nodiscard]] ColliderShape shape() const override;
    static void reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    [[nodiscard]] Bounds computeBounds() const override;

private:
    // Ends of the capsule's inner segment and its radius, in world space.
    void worldSegment(Vector3& a, Vector3& b, float& r) const;

    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
};

}  // namespace engine
