#pragma once
// A sphere collider. Under non-uniform scale the radius follows the largest axis scale.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    [[nodiscard]] float radius() const noexcept { return radius_; }
    void setRadius(float radius);

    [[nodiscard]] ColliderShape shape() const override;
    static void reflect(TypeBuilder<SphereCollider>& t);

protected:
    [[nodiscard]] Bounds computeBounds() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
