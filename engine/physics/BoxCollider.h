#pragma once
// A box collider: `size` along the object's local axes, around `center`.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    [[nodiscard]] const Vector3& size() const noexcept { return size_; }
    void setSize(const Vector3& size);

    [[nodiscard]] ColliderShape shape() const override;
    static void reflect(TypeBuilder<BoxCollider>& t);

protected:
    [[nodiscard]] Bounds computeBounds() const override;

private:
    Vector3 size_{1};
};

}  // namespace engine
