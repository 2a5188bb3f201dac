#pragma once
// Scene queries and settings of the current runtime's physics world (made on first use).
// Layer masks are bit sets of the 32 layers: bit n stands for layer n.

#include "engine/math/Geometry.h"
#include "engine/physics/RaycastHit.h"

#include <optional>
#include <vector>

namespace engine {

class Collider;
class PhysicsWorld;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
    UseGlobal,  // as Physics::queriesHitTriggers says
    Ignore,
    Collide,
};

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kAllLayers = ~0;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    // Longest ray a query casts (an "infinite" ray is cut here).
    static constexpr float kMaxRayDistance = 100000.0f;

    // Closest hit along the ray within maxDistance against colliders whose layer is in
    // layerMask. Returns false (and leaves `hit` alone) when nothing is hit; a zero direction
    // hits nothing. Rays starting inside a convex collider do not hit it.
    static bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                        RaycastHit& hit,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::optional<RaycastHit> raycast(
        const Ray& ray, float maxDistance = kMaxRayDistance, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray (its nearest hit each), nearest first.
    static std::vector<RaycastHit> raycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = kMaxRayDistance,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> raycastAll(
        const Ray& ray, float maxDistance = kMaxRayDistance, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping the sphere, in the order they were first enabled.
    static std::vector<Collider*> overlapSphere(
        const Vector3& center, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The collision matrix: colliders on layers a and b pass through each other and report
    // nothing while ignored. Layers are 0..31 (others throw std::out_of_range).
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    [[nodiscard]] static bool getIgnoreLayerCollision(int a, int b);

    // Metres per second squared; default (0, -9.81, 0).
    [[nodiscard]] static Vector3 gravity();
    static void setGravity(const Vector3& g);
    // Whether queries report trigger colliders by default (true).
    [[nodiscard]] static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);
    // Whether rays hit the back faces of mesh colliders (false).
    [[nodiscard]] static bool queriesHitBackfaces();
    static void setQueriesHitBackfaces(bool hit);

    // Queries see the world as of the last physics step, plus colliders enabled, disabled or
    // changed since and every layer as it is now. Transforms moved by code since the step are
    // taken over by the next step, by syncTransforms, or before each query while
    // autoSyncTransforms is on (off by default). A sync costs per transform moved since the last
    // one (the runtime's transform journal names them), not per collider.
    [[nodiscard]] static bool autoSyncTransforms();
    static void setAutoSyncTransforms(bool on);
    // Takes over moved transforms now rather than at the next step.
    static void syncTransforms();

    [[nodiscard]] static PhysicsWorld& world();
};

}  // namespace engine
