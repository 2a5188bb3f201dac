#pragma once
// A rigid body: makes its object (and the colliders on it and on its children) move under
// physics. Dynamic bodies are moved by gravity, forces and contacts, and the physics step writes
// their pose back to the transform; kinematic bodies follow their transform (or movePosition /
// moveRotation) and push dynamic bodies without being pushed. A transform moved by code between
// steps is taken over at the next step (a teleport for the body). Units: metres, kilograms,
// seconds; angular values in radians per second.
//
// The centre of mass is the object's origin; the inertia comes from the solid colliders.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
template <class T>
class TypeBuilder;

namespace physics_detail {
struct BodyRec;
struct ColliderRec;
inline Rigidbody* attachedBodyOf(ColliderRec& r);
}

enum class ForceMode {
    Force,           // newtons, applied over the next step, scaled by 1/mass
    Acceleration,    // m/s², applied over the next step, mass ignored
    Impulse,         // N·s, changes the velocity at once by impulse/mass
    VelocityChange,  // m/s, changes the velocity at once, mass ignored
};

// Axes along or about which a body does not move (world axes).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
    return (static_cast<int>(set) & static_cast<int>(c)) == static_cast<int>(c);
}

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Kilograms, > 0 (default 1); other values are refused with a logged error.
    [[nodiscard]] float mass() const noexcept { return mass_; }
    void setMass(float kg);
    // Linear damping per second, >= 0 (default 0): each step scales the velocity by
    // 1 / (1 + dt * drag).
    [[nodiscard]] float drag() const noexcept { return drag_; }
    void setDrag(float drag);
    [[nodiscard]] float angularDrag() const noexcept { return angularDrag_; }
    void setAngularDrag(float drag);  // default 0.05
    [[nodiscard]] bool useGravity() const noexcept { return useGravity_; }
    void setUseGravity(bool use);
    [[nodiscard]] bool isKinematic() const noexcept { return isKinematic_; }
    void setIsKinematic(bool kinematic);
    [[nodiscard]] RigidbodyConstraints constraints() const noexcept { return constraints_; }
    void setConstraints(RigidbodyConstraints c);
    // Spin is clamped to this many radians per second after every change and step (default 7).
    [[nodiscard]] float maxAngularVelocity() const noexcept { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radiansPerSecond);

    [[nodiscard]] Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    [[nodiscard]] Vector3 angularVelocity() const;
    void setAngularVelocity(const Vector3& w);
    // The body's pose as the physics world has it (the transform's pose while not simulated).
    [[nodiscard]] Vector3 position() const;
    [[nodiscard]] Quaternion rotation() const;

    // Moves the body to the pose at the next step. A kinematic body gets the velocity of that
    // move, so it pushes dynamic bodies it sweeps through; a dynamic body is placed there.
    void movePosition(const Vector3& position);
    void moveRotation(const Quaternion& rotation);

    // Ignored by kinematic bodies. Impulse and VelocityChange act at once; Force and
    // Acceleration act during the next step only.
    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    [[nodiscard]] bool isSleeping() const;
    void wakeUp();
    void sleep();

    // A body cannot be switched off; deactivate its object instead.
    [[nodiscard]] bool canBeDisabled() const override { return false; }
    static void reflect(TypeBuilder<Rigidbody>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend Rigidbody* physics_detail::attachedBodyOf(physics_detail::ColliderRec& r);
    void changed();
    // Counts bodies made and destroyed: what a walk up a hierarchy found holds while this (and
    // the re-parentings) stay the same.
    static inline std::uint32_t s_lifetimes_ = 0;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float maxAngularVelocity_ = 7.0f;
    // Kept while the body is not simulated (inactive object) and handed over when it is.
    Vector3 velocity_{0};
    Vector3 angularVelocity_{0};

    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRec* body_ = nullptr;
};

}  // namespace engine
