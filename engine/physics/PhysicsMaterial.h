#pragma once
// Surface properties of a collider. Two touching surfaces use the average of their values.

namespace engine {

template <class T>
class TypeBuilder;

struct PhysicsMaterial {
    float friction = 0.6f;    // Coulomb friction coefficient, typically 0 (ice) .. 1 (rubber)
    float bounciness = 0.0f;  // restitution 0 (no bounce) .. 1 (keeps all speed)

    static void reflect(TypeBuilder<PhysicsMaterial>& t);
    friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

}  // namespace engine
