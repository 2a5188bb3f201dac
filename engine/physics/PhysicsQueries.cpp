// Queries of the physics world: ray casts and overlap tests, filtered by layer mask.
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// --- queries ---

namespace {

// Applied twice per query: to the broadphase proxy, to skip whole objects early, and to the
// collider found by resolve(), which gives the exact answer.
struct QueryFilter {
    std::uint32_t layers;
    bool triggers;

    // Bit n of the mask stands for layer n: mask 5 (binary 101) lets layers 0 and 2 through.
    bool inLayers(const ColliderRec& r) const { return (layers >> layerOf(r)) & 1u; }
    bool accepts(const btBroadphaseProxy* proxy) const {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderObject)
            return accepts(static_cast<const ColliderRec*>(o->getUserPointer()));
        if (o->getUserIndex() != kBodyObject) return false;
        // One solid in a wanted layer lets the whole body through; hits on its other colliders are
        // refused later by the test on the collider itself.
        for (const ColliderRec* s : static_cast<const BodyRec*>(o->getUserPointer())->solids)
            if (inLayers(*s)) return true;
        return false;
    }
    // Null is refused, so the result of resolve() can be passed in unchecked.
    bool accepts(const ColliderRec* r) const {
        return r && r->enabled && inLayers(*r) && (triggers || !r->trigger);
    }
};

// One hit in Bullet's terms: fraction runs from 0 at the ray's start to 1 at its end, and triangle
// is -1 when there is none to report.
struct RayHitRec {
    ColliderRec* rec;
    btScalar fraction;
    btVector3 normal;
    int triangle;
};

// Collects hits during rayTest(). The fraction returned from addSingleResult() tells Bullet how
// far the ray still has to be searched, so a refused hit returns it unchanged and does not hide
// what lies behind.
struct RayQuery final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    std::vector<RayHitRec> hits;  // all: nearest per collider; otherwise the nearest only

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // The index tells resolve() which part of the object was hit; -1 stands for an object
        // without parts.
        const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* rec = resolve(r.m_collisionObject, part);
        if (!filter.accepts(rec)) return m_closestHitFraction;
        // A ray starting inside a convex shape reports it at its origin; it does not count.
        if (r.m_hitFraction <= 0 && rec->collider->shape().kind != ColliderShape::Kind::Mesh)
            return m_closestHitFraction;
        // Bullet may give the normal in the object's space, in which case the object's rotation
        // brings it to world space.
        const btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The part is reported as a triangle only for a mesh collider with own set; other hits
        // carry -1.
        const int triangle = rec->collider->shape().kind == ColliderShape::Kind::Mesh && rec->own ? part : -1;
        if (!all) {
            if (hits.empty())
                hits.push_back({rec, r.m_hitFraction, normal, triangle});
            else if (r.m_hitFraction < hits[0].fraction)
                hits[0] = {rec, r.m_hitFraction, normal, triangle};
            // Shortens the ray to the best hit so far: after hits at 0.6 and then 0.3, anything
            // beyond 0.3 can be skipped.
            m_closestHitFraction = hits[0].fraction;
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        // Here the ray keeps its full length. A collider hit several times, as a mesh can be,
        // keeps only its nearest hit.
        for (RayHitRec& h : hits) {
            if (h.rec != rec) continue;
            if (r.m_hitFraction < h.fraction) h = {rec, r.m_hitFraction, normal, triangle};
            return m_closestHitFraction;
        }
        hits.push_back({rec, r.m_hitFraction, normal, triangle});
        return m_closestHitFraction;
    }
};

// Casts one ray and returns its hits nearest first; the result is empty when the input is unusable
// or nothing is hit.
std::vector<RaycastHit> runRay(btDiscreteDynamicsWorld& world, const Vector3& origin,
                               const Vector3& direction, float maxDistance, QueryFilter filter,
                               bool backfaces, bool all) {
    std::vector<RaycastHit> out;
    const float len = math::magnitude(direction);
    // The negated comparisons also refuse NaN, which a plain "<= 0" would let through.
    if (!(maxDistance > 0) || !(len > 1e-12f) || !std::isfinite(len)) return out;
    // With a unit direction the length of the given vector does not matter, and distances come out
    // in world units.
    const Vector3 d = direction / len;
    // The cap keeps the end point finite even for an infinite maxDistance.
    const float dist = std::min(maxDistance, Physics::kMaxRayDistance);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + d * dist);
    RayQuery q;
    q.filter = filter;
    q.all = all;
    q.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (!backfaces) q.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    world.rayTest(from, to, q);
    // Equal fractions are ordered by serial, so the result does not depend on the order in which
    // Bullet visits objects.
    std::sort(q.hits.begin(), q.hits.end(), [](const RayHitRec& a, const RayHitRec& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.rec->serial < b.rec->serial;
    });
    for (const RayHitRec& h : q.hits) {
        RaycastHit hit;
        // The fraction is of the capped length: 0.25 on a ray of 40 gives a distance of 10.
        hit.distance = h.fraction * dist;
        hit.point = origin + d * hit.distance;
        hit.normal = math::normalized(fromBt(h.normal));
        hit.collider = h.rec->collider;
        hit.triangleIndex = h.triangle;
        out.push_back(hit);
    }
    return out;
}

}  // namespace

// Returns whether something was hit; on a miss, hit keeps the caller's values.
bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
    beforeQuery();
    // UseGlobal takes the world's setting; otherwise only Collide includes triggers.
    const bool t = triggers == QueryTriggerInteraction::UseGlobal
                       ? queriesHitTriggers_
                       : triggers == QueryTriggerInteraction::Collide;
    // The cast turns a mask of -1 into all 32 bits set, meaning every layer, and keeps the shift
    // in the filter free of sign bits.
    auto hits = runRay(impl_->world, origin, direction, maxDistance,
                       {static_cast<std::uint32_t>(layerMask), t}, queriesHitBackfaces_, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

// Gives at most one hit per collider, its nearest, sorted by distance.
std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    beforeQuery();
    const bool t = triggers == QueryTriggerInteraction::UseGlobal
                       ? queriesHitTriggers_
                       : triggers == QueryTriggerInteraction::Collide;
    return runRay(impl_->world, origin, direction, maxDistance, {static_cast<std::uint32_t>(layerMask), t},
                  queriesHitBackfaces_, true);
}

// Tests a temporary sphere that is never added to the world. Each touched collider appears once,
// in order of serial.
std::vector<Collider*> PhysicsWorld::overlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    beforeQuery();
    struct Query final : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* probe = nullptr;
        std::vector<ColliderRec*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet also reports points that are close but apart; only a distance of 0 or less
            // counts as overlap.
            if (cp.getDistance() > 0) return 0;
            // The probe can arrive as either of the two objects, so the object and the part index
            // are both taken from the side that is not the probe.
            const bool first = w0->getCollisionObject() != probe;
            ColliderRec* rec =
                resolve(first ? w0->getCollisionObject() : w1->getCollisionObject(), first ? index0 : index1);
            // Several contact points can belong to one collider, so it is added only if not found
            // before.
            if (filter.accepts(rec) && std::find(found.begin(), found.end(), rec) == found.end())
                found.push_back(rec);
            return 0;
        }
    };
    std::vector<Collider*> out;
    // Refuses negative and NaN radii. Zero is allowed and becomes kMinExtent, which makes it a
    // point test.
    if (!(radius >= 0)) return out;
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    Query q;
    q.filter = {static_cast<std::uint32_t>(layerMask), triggers == QueryTriggerInteraction::UseGlobal
                                                           ? queriesHitTriggers_
                                                           : triggers == QueryTriggerInteraction::Collide};
    q.probe = &probe;
    impl_->world.contactTest(&probe, q);
    std::sort(q.found.begin(), q.found.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
    for (ColliderRec* r : q.found) out.push_back(r->collider);
    return out;
}

}  // namespace engine
