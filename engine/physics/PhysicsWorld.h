#pragma once
// The physics world of a runtime: a runtime module made on first use
// (Runtime::current().module<PhysicsWorld>()). Each fixed step (after fixedUpdate) it takes over
// transforms moved by code, advances the simulation by Time::fixedDeltaTime, writes the poses of
// dynamic bodies back to their transforms and then delivers trigger and collision calls.
//
// A pair gets an enter call at the step it begins, a stay call at each later step while it lasts
// and an exit call at the first step it is over. Calls of one step go out in this order: every
// exit, then every enter, then every stay; within each, by the order in which the two colliders
// were first enabled. Each call goes to the active
// and enabled components of both objects, and also to those of a collider's rigid body when the
// body sits on another object (a compound of child colliders). Equal inputs give equal results.
//
// Made, the world switches on its runtime's transform journal and is its one reader: each sync
// (every step, syncTransforms, queries under autoSyncTransforms) takes the transforms moved since
// the last one from it, so static colliders that stay put cost nothing per step.

#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld final : public RuntimeModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void onFixedStep() override;
    [[nodiscard]] int order() const override { return -100; }

    // One step of `seconds` (> 0), then the callbacks. onFixedStep calls it.
    void simulate(float seconds);
    void syncTransforms();

    [[nodiscard]] Vector3 gravity() const noexcept { return gravity_; }
    void setGravity(const Vector3& g);
    [[nodiscard]] bool queriesHitTriggers() const noexcept { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool hit) noexcept { queriesHitTriggers_ = hit; }
    [[nodiscard]] bool queriesHitBackfaces() const noexcept { return queriesHitBackfaces_; }
    void setQueriesHitBackfaces(bool hit) noexcept { queriesHitBackfaces_ = hit; }
    [[nodiscard]] bool autoSyncTransforms() const noexcept { return autoSyncTransforms_; }
    void setAutoSyncTransforms(bool on) noexcept { autoSyncTransforms_ = on; }
    void ignoreLayerCollision(int a, int b, bool ignore);
    [[nodiscard]] bool getIgnoreLayerCollision(int a, int b) const;
    // Bit set of the layers that `layer` collides with.
    [[nodiscard]] std::uint32_t layerCollisionMask(int layer) const;

    bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 RaycastHit& hit, QueryTriggerInteraction triggers);
    std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> overlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);

    // Colliders and bodies in the world now (enabled and on active objects).
    [[nodiscard]] int colliderCount() const;
    [[nodiscard]] int bodyCount() const;
    // Pairs overlapping or touching at the last step.
    [[nodiscard]] int pairCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    // Collider side.
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    // `deliverExits`: the pairs it was part of end now, with exit calls.
    void colliderDestroyed(Collider& c, bool deliverExits);
    void colliderChanged(Collider& c);
    // Rigidbody side.
    void bodyEnabled(Rigidbody& rb);
    void bodyDisabled(Rigidbody& rb);
    void bodyDestroyed(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb);
    Vector3 bodyVelocity(const Rigidbody& rb, bool angular) const;
    void setBodyVelocity(Rigidbody& rb, const Vector3& v, bool angular);
    void bodyPose(const Rigidbody& rb, Vector3& position, Quaternion& rotation) const;
    void moveBody(Rigidbody& rb, const std::optional<Vector3>& position,
                  const std::optional<Quaternion>& rotation);
    void applyForce(Rigidbody& rb, const Vector3& v, const Vector3* worldPoint, ForceMode mode, bool torque);
    bool bodySleeping(const Rigidbody& rb) const;
    void setBodySleeping(Rigidbody& rb, bool sleeping);

    void beforeQuery();

    std::unique_ptr<Impl> impl_;
    Vector3 gravity_{0, -9.81f, 0};
    bool queriesHitTriggers_ = true;
    bool queriesHitBackfaces_ = false;
    bool autoSyncTransforms_ = false;
};

}  // namespace engine
