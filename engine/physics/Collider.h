#pragma once
// Base of the collision shapes on scene objects. A collider follows its object's transform
// (position, rotation and scale); `center` and the shape's sizes are in the object's local space.
// Without a Rigidbody on its object or a parent a collider is static; with one it moves with
// that body. A trigger collider pushes nothing and reports overlaps through onTriggerEnter/Stay/
// Exit; a solid one reports contacts through onCollisionEnter/Stay/Exit. A pair reports only
// when one of the two has a rigid body; solid pairs need a dynamic body (static and kinematic
// colliders pass through each other). The layer collision matrix (Physics) applies to both.
//
// Disabling the component or deactivating its object takes the collider out of the world; the
// pairs it was part of end with exit calls at the next physics step. Destroying it ends them at
// once, with exit calls made while it is still readable.

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/physics/PhysicsMaterial.h"

#include <vector>

namespace engine {

class Rigidbody;
class PhysicsWorld;
template <class T>
class TypeBuilder;

namespace physics_detail {
struct ColliderRec;
}

// What a collider looks like in its object's local space, before scaling.
struct ColliderShape {
    enum class Kind { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    Vector3 size{1};                                 // box: full size along each axis
    float radius = 0.5f;                             // sphere, capsule
    float height = 2.0f;                             // capsule: total height, end caps included
    int direction = 1;                               // capsule axis: 0 = X, 1 = Y, 2 = Z
    const std::vector<Vector3>* vertices = nullptr;  // mesh
    const std::vector<int>* triangles = nullptr;     // mesh: three vertex indices per triangle
    bool convex = false;                             // mesh: use the convex hull of the vertices
};

class Collider : public Component {
public:
    ~Collider() override;

    [[nodiscard]] bool isTrigger() const noexcept { return isTrigger_; }
    void setIsTrigger(bool trigger);
    // Offset of the shape from the object's origin, in its local space (scaled with the object).
    [[nodiscard]] const Vector3& center() const noexcept { return center_; }
    void setCenter(const Vector3& center);
    [[nodiscard]] const PhysicsMaterial& material() const noexcept { return material_; }
    void setMaterial(const PhysicsMaterial& material);

    // World-space axis-aligned box around the shape as it is now; empty (zero size at the
    // origin) while the collider is disabled or its object is inactive.
    [[nodiscard]] Bounds bounds() const;
    // The rigid body this collider moves with: the first Rigidbody on its object or a parent.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;

    [[nodiscard]] virtual ColliderShape shape() const = 0;

    static void reflect(TypeBuilder<Collider>& t);

protected:
    Collider();
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // World bounds of the enabled shape.
    [[nodiscard]] virtual Bounds computeBounds() const = 0;
    // Subclasses call this after changing what shape() returns.
    void shapeChanged();

private:
    friend class PhysicsWorld;

    bool isTrigger_ = false;
    Vector3 center_{0};
    PhysicsMaterial material_{};
    PhysicsWorld* world_ = nullptr;  // set while registered
    physics_detail::ColliderRec* rec_ = nullptr;
};

}  // namespace engine
