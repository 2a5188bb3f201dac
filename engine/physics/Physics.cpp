/*
 * Static front for the physics world of the current runtime. The queries and settings look the
 * world up through world() and forward to it, so this class keeps no state and the answers depend
 * on which runtime is current. The Ray overloads split the ray into origin and direction and end
 * in the same world calls as the vector ones.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Looked up on each call instead of being cached, so a change of the current runtime takes effect
// at once. The reference belongs to that runtime's module.
PhysicsWorld& Physics::world() { return Runtime::current().module<PhysicsWorld>(); }

bool Physics::raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      RaycastHit& hit, QueryTriggerInteraction triggers) {
    return world().raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers) {
    RaycastHit hit;
    // A miss becomes nullopt, so the default-made hit never reaches the caller as if it were a
    // result.
    if (!world().raycast(ray.origin, ray.direction, maxDistance, layerMask, hit, triggers))
        return std::nullopt;
    return hit;
}

std::vector<RaycastHit> Physics::raycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return world().raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return world().raycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::overlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    return world().overlapSphere(center, radius, layerMask, triggers);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) { world().ignoreLayerCollision(a, b, ignore); }
bool Physics::getIgnoreLayerCollision(int a, int b) { return world().getIgnoreLayerCollision(a, b); }
Vector3 Physics::gravity() { return world().gravity(); }
void Physics::setGravity(const Vector3& g) { world().setGravity(g); }
bool Physics::queriesHitTriggers() { return world().queriesHitTriggers(); }
void Physics::setQueriesHitTriggers(bool hit) { world().setQueriesHitTriggers(hit); }
bool Physics::queriesHitBackfaces() { return world().queriesHitBackfaces(); }
void Physics::setQueriesHitBackfaces(bool hit) { world().setQueriesHitBackfaces(hit); }
bool Physics::autoSyncTransforms() { return world().autoSyncTransforms(); }
void Physics::setAutoSyncTransforms(bool on) { world().setAutoSyncTransforms(on); }
void Physics::syncTransforms() { world().syncTransforms(); }

}  // namespace engine
