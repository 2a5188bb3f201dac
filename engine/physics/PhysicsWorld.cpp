#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace physics_detail {

// What a Bullet object's user pointer is.
constexpr int kColliderObject = 1;  // a ColliderRec: a static collider, or a trigger of a body
constexpr int kBodyObject = 2;      // a BodyRec: its solid colliders (a compound, or the one shape)

// Solid contacts count while the surfaces are at most this far apart (metres).
constexpr float kContactOffset = 0.01f;
// Bullet's own group and mask filter is left open: layers are applied by the callbacks below.
constexpr int kAllGroups = -1;
// Bullet rounds the edges of boxes by their margin (inside the box); kept small so that triggers
// meet where their corners are.
constexpr float kBoxMargin = 0.005f;
// Smallest half size of a shape; a collider scaled to zero keeps this.
constexpr float kMinExtent = 1e-4f;

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    SceneObject* object = nullptr;
    std::uint32_t serial = 0;                // order of first enabling: the order of calls and query results
    int slot = -1;                           // in Impl::colliders
    std::uint32_t version = 0;               // transform version the placement was taken from
    ColliderRec* nextOnTransform = nullptr;  // the next enabled collider of the same transform
    bool enabled = false;                    // taking part in the world
    bool dead = false;                       // destroyed; memory released once no call is going out
    bool trigger = false;
    bool moved = false;                         // a static collider moved by code in this sync
    const std::uint32_t* layerMasks = nullptr;  // the world's collision matrix
    BodyRec* body = nullptr;                    // the body it is part of, or nullptr (static)
    Vector3 scale{1};                           // lossy scale the shape was built for
    bool meshDirty = true;
    bool hullWarned = false;
    // Bullet side (declared in the order they depend on each other).
    std::vector<Vector3> meshVertices;
    std::vector<int> meshTriangles;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> meshBvh;
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and triggers of bodies. Static ones sit in the broadphase only, outside the
    // world's object list, so that the per-step passes of the world over its objects skip them.
    std::unique_ptr<btCollisionObject> own;
    btTransform local = btTransform::getIdentity();  // pose relative to the body
    int childIndex = -1;                             // in the body's compound
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    SceneObject* object = nullptr;
    int slot = -1;
    bool inWorld = false;
    bool leaving = false;  // being taken out: no rebuilds
    bool kinematic = false;
    std::uint32_t version = 0;  // transform version the body pose was taken from or written to
    std::unique_ptr<btCompoundShape> compound;
    // The body's shape is its one solid collider's own shape (no compound around it): a single
    // convex collider at the body's origin, the usual case, skips the compound's pass per pair.
    bool direct = false;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> solids;  // in compound child order
    std::vector<ColliderRec*> triggers;
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    Vector3 stepVelocity{0};  // as the step began (kinematic: the velocity of its move)
};

struct ContactRec {
    std::uint64_t key;
    bool trigger;
    ColliderRec* lo;
    ColliderRec* hi;
    Vector3 point;
    Vector3 normal;  // toward `lo`
    float separation;
    std::uint32_t seq;  // order of harvesting: keeps the points of a pair in manifold order
};

struct PairRec {
    std::uint64_t key = 0;
    bool trigger = false;
    ColliderRec* lo = nullptr;  // the collider enabled first
    ColliderRec* hi = nullptr;
    int firstContact = 0;
    int contactCount = 0;
    bool entering = false;   // new at the last step
    bool announced = false;  // its enter call has gone out
    bool gone = false;       // ended outside a step (destroyed collider) or its exit went out
};

enum class Phase { Enter, Stay, Exit };

namespace {

btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion fromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform pose(const Vector3& p, const Quaternion& q) { return btTransform(toBt(q), toBt(p)); }

bool samePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
    return std::fabs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-7f;
}

std::uint64_t pairKey(const ColliderRec& lo, const ColliderRec& hi) {
    return (static_cast<std::uint64_t>(lo.serial) << 32) | hi.serial;
}

bool pairBefore(std::uint64_t ka, bool ta, std::uint64_t kb, bool tb) { return ka != kb ? ka < kb : ta < tb; }

// Touching surfaces use the average of their values.
btScalar combineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar combineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Layers are read when they matter (no pass over every collider to find changed ones): the
// broadphase pairs objects whatever their layers, and the matrix is applied to each pair of
// colliders in the narrow phase, to the calls and to the queries.
int layerOf(const ColliderRec& r) { return r.object->layer(); }
bool layersMeet(const ColliderRec& a, const ColliderRec& b) {
    return (a.layerMasks[layerOf(a)] >> layerOf(b)) & 1u;
}

// The collision matrix applied to single colliders inside a body's compound.
bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    const auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    if (!ra || !rb) return true;
    return layersMeet(*ra, *rb);
}

ColliderRec* soleCollider(const btCollisionObject* o);

// The same for objects that are one collider each (compounds are filtered child by child above).
void layeredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                         const btDispatcherInfo& info) {
    const ColliderRec* a =
        soleCollider(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const ColliderRec* b =
        soleCollider(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (a && b && !layersMeet(*a, *b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

struct ObjectInfo {
    const BodyRec* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    bool ours = false;
};

ObjectInfo infoOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) {
        const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        return {b, false, !b->kinematic, true};
    }
    if (o->getUserIndex() == kColliderObject) {
        const auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
        return {r->body, r->trigger, false, true};
    }
    return {};
}

// A pair is worth testing only when it can report: one side has a body, the two are not parts of
// the same body, and solid pairs need a dynamic body (static and kinematic do not touch).
bool objectsMayPair(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectInfo x = infoOf(a), y = infoOf(b);
    if (!x.ours || !y.ours) return true;
    if (!x.body && !y.body) return false;
    if (x.body == y.body) return false;
    if (!x.trigger && !y.trigger && !x.dynamic && !y.dynamic) return false;
    return true;
}

struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return objectsMayPair(static_cast<btCollisionObject*>(p0->m_clientObject),
                              static_cast<btCollisionObject*>(p1->m_clientObject));
    }
};

ColliderRec* soleCollider(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->direct) return b->solids[0];
    }
    return nullptr;
}

ColliderRec* resolve(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->solids.size() == 1) return b->solids[0];
        if (index >= 0 && index < static_cast<int>(b->solids.size()))
            return b->solids[static_cast<size_t>(index)];
    }
    return nullptr;
}

float minOf(const Vector3& v) { return std::min({v.x, v.y, v.z}); }
float maxOf(const Vector3& v) { return std::max({v.x, v.y, v.z}); }

// Bullet damps by (1 - d)^dt per step; our drag scales the velocity by 1 / (1 + dt * drag).
float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + dt * drag), 1.0f / dt), 0.0f, 1.0f);
}

bool validMesh(const std::vector<Vector3>& v, const std::vector<int>& t, std::string& why) {
    if (t.size() % 3 != 0) {
        why = fmt::format("{0} indices are not whole triangles", t.size());
        return false;
    }
    for (int i : t)
        if (i < 0 || i >= static_cast<int>(v.size())) {
            why = fmt::format("index {0} is outside the {1} vertices", i, v.size());
            return false;
        }
    return true;
}

}  // namespace
}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::uint32_t layerMasks[32];
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    // The enabled colliders of each transform (a list through ColliderRec::nextOnTransform, in
    // enabling order): what the runtime's transform journal names is looked up here, so a sync
    // costs per moved transform, not per collider.
    std::unordered_map<const Transform*, ColliderRec*> watched;
    int enabledColliders = 0;
    Runtime* runtime = nullptr;  // whose journal lists the moved transforms
    std::vector<ColliderRec*> changed;
    std::vector<Transform*> journalScratch;  // reused by every sync
    std::vector<ColliderRec*> movedStatics;
    std::vector<std::unique_ptr<ColliderRec>> deadColliders;
    std::vector<std::unique_ptr<BodyRec>> deadBodies;
    std::uint32_t nextSerial = 1;
    float stepSeconds = 0.02f;  // damping is set for this step length
    Vector3 gravity{0, -9.81f, 0};
    bool stepping = false;
    int delivering = 0;

    std::vector<PairRec> pairs;        // confirmed at the last step, sorted
    std::vector<PairRec> exits;        // ended at the last step
    std::vector<ContactRec> contacts;  // of `pairs`
    std::vector<PairRec> nextPairs;
    std::vector<ContactRec> nextContacts;
    std::vector<ContactRec> raw;
    std::vector<std::shared_ptr<detail::Liveness>> cells;  // components being called

    Impl() {
        runtime = Runtime::currentOrNull();
        if (runtime) runtime->enableTransformJournal();
        std::fill(std::begin(layerMasks), std::end(layerMasks), ~0u);
        // Static objects stay asleep and keep their boxes; only what moves is updated per step.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(toBt(gravity));
        // Penetration is pushed out without adding velocity: a body that lands does not pop up.
        world.getSolverInfo().m_splitImpulse = true;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        gCalculateCombinedFrictionCallback = &combineFriction;
        gCalculateCombinedRestitutionCallback = &combineRestitution;
        gCompoundChildShapePairCallback = &childPairAllowed;
        gCompoundCompoundChildShapePairCallback = &childPairAllowed;
        dispatcher.setNearCallback(&layeredNearCallback);
    }

    ~Impl() {
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->body.get());
        for (auto& r : colliders)
            if (r->own) removeOwnObject(*r);
    }

    // --- shapes ---

    BodyRec* findBody(const ColliderRec& r) const {
        for (const SceneObject* o = r.object; o; o = o->parent())
            if (Rigidbody* rb = o->getComponent<Rigidbody>()) return rb->body_;
        return nullptr;
    }

    void buildShape(ColliderRec& r) {
        r.shape.reset();
        const ColliderShape s = r.collider->shape();
        const Vector3 as = glm::abs(r.scale);
        std::unique_ptr<btCollisionShape> shape;
        switch (s.kind) {
            case ColliderShape::Kind::None:
                break;
            case ColliderShape::Kind::Box: {
                const Vector3 half = glm::max(glm::abs(s.size) * as * 0.5f, Vector3(kMinExtent));
                auto box = std::make_unique<btBoxShape>(toBt(half));
                box->setMargin(std::min(kBoxMargin, 0.1f * minOf(half)));
                shape = std::move(box);
                break;
            }
            case ColliderShape::Kind::Sphere:
                shape =
                    std::make_unique<btSphereShape>(std::max(std::fabs(s.radius) * maxOf(as), kMinExtent));
                break;
            case ColliderShape::Kind::Capsule: {
                const int axis = std::clamp(s.direction, 0, 2);
                const float side = std::max(as[(axis + 1) % 3], as[(axis + 2) % 3]);
                const float radius = std::max(std::fabs(s.radius) * side, kMinExtent);
                const float cylinder = std::max(0.0f, std::fabs(s.height) * as[axis] - 2.0f * radius);
                if (axis == 0)
                    shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
                else if (axis == 1)
                    shape = std::make_unique<btCapsuleShape>(radius, cylinder);
                else
                    shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
                break;
            }
            case ColliderShape::Kind::Mesh:
                shape = buildMesh(r, s);
                break;
        }
        if (shape) shape->setUserPointer(&r);
        r.shape = std::move(shape);
    }

    std::unique_ptr<btCollisionShape> buildMesh(ColliderRec& r, const ColliderShape& s) {
        if (r.meshDirty) {
            r.meshDirty = false;
            r.meshBvh.reset();
            r.meshData.reset();
            r.meshVertices = s.vertices ? *s.vertices : std::vector<Vector3>{};
            r.meshTriangles = s.triangles ? *s.triangles : std::vector<int>{};
            std::string why;
            if (!validMesh(r.meshVertices, r.meshTriangles, why)) {
                Log::errorFormat("[MeshCollider] the mesh of '{0}' is not used: {1}", r.object->name(), why);
                r.meshVertices.clear();
                r.meshTriangles.clear();
            }
        }
        if (r.meshTriangles.empty()) return nullptr;
        const bool dynamicBody = r.body && !r.body->kinematic;
        if (s.convex || dynamicBody) {
            if (!s.convex && !r.hullWarned) {
                r.hullWarned = true;
                Log::warningFormat("[MeshCollider] '{0}' is on a dynamic rigid body: its convex hull is used",
                                   r.object->name());
            }
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : r.meshVertices) hull->addPoint(toBt(v), false);
            hull->recalcLocalAabb();
            hull->setLocalScaling(toBt(r.scale));
            hull->setMargin(0.01f);
            return hull;
        }
        if (!r.meshBvh) {
            r.meshData = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r.meshTriangles.size() / 3), r.meshTriangles.data(),
                static_cast<int>(3 * sizeof(int)), static_cast<int>(r.meshVertices.size()),
                &r.meshVertices[0].x, static_cast<int>(sizeof(Vector3)));
            r.meshBvh = std::make_unique<btBvhTriangleMeshShape>(r.meshData.get(), true, true);
        }
        return std::make_unique<btScaledBvhTriangleMeshShape>(r.meshBvh.get(), toBt(r.scale));
    }

    // --- placement ---

    static btTransform worldPose(const ColliderRec& r) {
        return pose(r.transform->transformPoint(r.collider->center()), r.transform->rotation());
    }

    static btTransform localPose(const ColliderRec& r, const BodyRec& b) {
        const Quaternion inv = glm::inverse(b.transform->rotation());
        const Vector3 p = r.transform->transformPoint(r.collider->center());
        return pose(inv * (p - b.transform->position()), inv * r.transform->rotation());
    }

    void addOwnObject(ColliderRec& r) {
        auto co = std::make_unique<btCollisionObject>();
        co->setCollisionShape(r.shape.get());
        int flags = r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        co->setCollisionFlags(flags);
        co->setUserPointer(&r);
        co->setUserIndex(kColliderObject);
        co->setFriction(r.collider->material().friction);
        co->setRestitution(r.collider->material().bounciness);
        co->setWorldTransform(r.body ? r.body->body->getWorldTransform() * r.local : worldPose(r));
        if (r.body) {
            world.addCollisionObject(co.get(), kAllGroups, kAllGroups);
            co->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            co->forceActivationState(ISLAND_SLEEPING);
            btVector3 lo, hi;
            paddedAabb(*co, lo, hi);
            co->setBroadphaseHandle(broadphase.createProxy(lo, hi, r.shape->getShapeType(), co.get(),
                                                           kAllGroups, kAllGroups, &dispatcher));
        }
        r.own = std::move(co);
    }

    static void paddedAabb(const btCollisionObject& co, btVector3& lo, btVector3& hi) {
        co.getCollisionShape()->getAabb(co.getWorldTransform(), lo, hi);
        const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        lo -= pad;
        hi += pad;
    }

    void removeOwnObject(ColliderRec& r) {
        btCollisionObject* co = r.own.get();
        wakeTouching(co);
        if (co->getWorldArrayIndex() >= 0) {
            world.removeCollisionObject(co);
        } else if (btBroadphaseProxy* proxy = co->getBroadphaseHandle()) {
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
            broadphase.destroyProxy(proxy, &dispatcher);
            co->setBroadphaseHandle(nullptr);
        }
        r.own.reset();
    }

    void attach(ColliderRec& r, BodyRec* b) {
        r.body = b;
        buildShape(r);
        if (!r.shape) {
            r.body = nullptr;  // nothing to take part with
            return;
        }
        if (!b) {
            addOwnObject(r);
        } else if (r.trigger) {
            r.local = localPose(r, *b);
            addOwnObject(r);
            b->triggers.push_back(&r);
        } else {
            r.local = localPose(r, *b);
            b->solids.push_back(&r);
            rebuildBody(*b);
        }
    }

    void detach(ColliderRec& r) {
        if (r.own) removeOwnObject(r);
        if (BodyRec* b = r.body) {
            auto& t = b->triggers;
            t.erase(std::remove(t.begin(), t.end(), &r), t.end());
            auto& s = b->solids;
            const auto it = std::find(s.begin(), s.end(), &r);
            if (it != s.end()) {
                s.erase(it);
                rebuildBody(*b);
            }
        }
        r.body = nullptr;
        r.childIndex = -1;
    }

    void reattach(ColliderRec& r) {
        detach(r);
        attach(r, findBody(r));
    }

    // Wakes the dynamic bodies touching `o`, which is about to move or go.
    void wakeTouching(const btCollisionObject* o) {
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other =
                m->getBody0() == o ? m->getBody1() : (m->getBody1() == o ? m->getBody0() : nullptr);
            if (other && !other->isStaticOrKinematicObject())
                const_cast<btCollisionObject*>(other)->activate();
        }
    }

    void place(ColliderRec& r) {
        if (!r.shape) return;
        if (!r.body) {
            r.own->setWorldTransform(worldPose(r));
            world.updateSingleAabb(r.own.get());
            if (!r.moved) {
                r.moved = true;
                movedStatics.push_back(&r);
            }
            return;
        }
        const btTransform l = localPose(r, *r.body);
        if (samePose(l, r.local)) return;
        r.local = l;
        if (r.trigger) {
            r.own->setWorldTransform(r.body->body->getWorldTransform() * l);
            world.updateSingleAabb(r.own.get());
        } else if (r.body->direct) {
            rebuildBody(*r.body);  // off the body's origin now: into a compound
        } else if (r.childIndex >= 0) {
            r.body->compound->updateChildTransform(r.childIndex, l, true);
            r.body->body->activate();
            if (r.body->inWorld) world.updateSingleAabb(r.body->body.get());
        }
    }

    // --- bodies ---

    void configureBody(BodyRec& b) {
        const Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        b.kinematic = rb.isKinematic();
        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            body.setMassProps(rb.mass(), inertiaOf(b, rb.mass()));
            body.setCollisionFlags(flags);
        }
        body.updateInertiaTensor();
        if (!b.kinematic && rb.useGravity()) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(toBt(gravity));
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        const RigidbodyConstraints c = rb.constraints();
        auto free = [&](RigidbodyConstraints f) { return hasConstraint(c, f) ? 0.0f : 1.0f; };
        body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                       free(RigidbodyConstraints::FreezePositionY),
                                       free(RigidbodyConstraints::FreezePositionZ)));
        body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                        free(RigidbodyConstraints::FreezeRotationY),
                                        free(RigidbodyConstraints::FreezeRotationZ)));
        body.setDamping(dampingFor(rb.drag(), stepSeconds), dampingFor(rb.angularDrag(), stepSeconds));
        body.setSleepingThresholds(0.1f, 0.1f);
        const PhysicsMaterial m =
            b.solids.empty() ? PhysicsMaterial{} : b.solids.front()->collider->material();
        body.setFriction(m.friction);
        body.setRestitution(m.bounciness);
    }

    static float volumeOf(const btCollisionShape& shape) {
        constexpr float kPi = 3.14159265f;
        switch (shape.getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
                return 8 * h.x() * h.y() * h.z();
            }
            case SPHERE_SHAPE_PROXYTYPE: {
                const float r = static_cast<const btSphereShape&>(shape).getRadius();
                return 4.0f / 3.0f * kPi * r * r * r;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto& c = static_cast<const btCapsuleShape&>(shape);
                const float r = c.getRadius();
                return kPi * r * r * 2 * c.getHalfHeight() + 4.0f / 3.0f * kPi * r * r * r;
            }
            default: {
                btVector3 lo, hi;
                shape.getAabb(btTransform::getIdentity(), lo, hi);
                const btVector3 d = hi - lo;
                return d.x() * d.y() * d.z();
            }
        }
    }

    // Inertia of the solid colliders about the body's origin, mass shared by volume (Bullet's
    // compound inertia would take the whole compound as one box).
    static btVector3 inertiaOf(const BodyRec& b, float mass) {
        if (b.solids.empty()) return btVector3(0.1f, 0.1f, 0.1f) * mass;  // a ball of radius 0.5
        float total = 0;
        for (const ColliderRec* s : b.solids) total += volumeOf(*s->shape);
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (const ColliderRec* s : b.solids) {
            const float m =
                total > 0 ? mass * volumeOf(*s->shape) / total : mass / static_cast<float>(b.solids.size());
            btVector3 li(0, 0, 0);
            s->shape->calculateLocalInertia(m, li);
            const btMatrix3x3& r = s->local.getBasis();
            btMatrix3x3 diag(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
            btMatrix3x3 part = r * diag * r.transpose();
            const btVector3 d = s->local.getOrigin();
            const float dd = d.dot(d);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) part[i][j] += m * ((i == j ? dd : 0.0f) - d[i] * d[j]);
            sum = sum + part;
        }
        return btVector3(sum[0][0], sum[1][1], sum[2][2]);
    }

    void rebuildBody(BodyRec& b) {
        if (b.leaving) return;
        btRigidBody& body = *b.body;
        if (b.inWorld) {
            wakeTouching(&body);
            world.removeRigidBody(&body);
            b.inWorld = false;
        }
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            b.solids[i]->childIndex = static_cast<int>(i);
            compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
        }
        b.direct = b.solids.size() == 1 && b.solids[0]->shape->isConvex() &&
                   samePose(b.solids[0]->local, btTransform::getIdentity());
        body.setCollisionShape(b.direct ? b.solids[0]->shape.get() : compound.get());
        b.compound = std::move(compound);
        configureBody(b);
        world.addRigidBody(&body, kAllGroups, kAllGroups);
        b.inWorld = true;
        if (b.kinematic)
            body.forceActivationState(DISABLE_DEACTIVATION);
        else {
            if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
    }

    // `boxesLater`: a step follows at once, and it updates the boxes of every awake object itself.
    void placeGhosts(BodyRec& b, bool boxesLater = false) {
        for (ColliderRec* t : b.triggers) {
            t->own->setWorldTransform(b.body->getWorldTransform() * t->local);
            if (!boxesLater) world.updateSingleAabb(t->own.get());
        }
    }

    // Our own writes to a body's transform also move its colliders' transforms; they are not
    // moves by code.
    void refreshVersions(BodyRec& b) {
        b.version = b.transform->version();
        for (ColliderRec* r : b.solids) r->version = r->transform->version();
        for (ColliderRec* r : b.triggers) r->version = r->transform->version();
    }

    // Bodies and their triggers stay awake (kinematic ones never sleep, moved dynamic ones are
    // woken), so a step that follows updates their boxes: `boxesLater` leaves that to it.
    void updateBody(BodyRec& b, bool boxesLater) {
        btRigidBody& body = *b.body;
        const bool boxNow = b.inWorld && !boxesLater;
        if (b.transform->version() != b.version) {
            // Moved by code: a teleport (a kinematic body gets no velocity from it).
            const btTransform t = pose(b.transform->position(), b.transform->rotation());
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            if (!b.kinematic) body.activate(true);
            if (boxNow) world.updateSingleAabb(&body);
        }
        if (b.movePosition || b.moveRotation) {
            const btTransform& cur = body.getWorldTransform();
            const Vector3 p = b.movePosition.value_or(fromBt(cur.getOrigin()));
            const Quaternion q = b.moveRotation.value_or(fromBt(cur.getRotation()));
            const btTransform t = pose(p, q);
            body.setWorldTransform(t);  // a kinematic body keeps its previous pose to get the move's velocity
            if (!b.kinematic) {
                body.setInterpolationWorldTransform(t);
                body.activate(true);
            }
            b.movePosition.reset();
            b.moveRotation.reset();
            b.transform->setPositionAndRotation(p, q);
            if (boxNow) world.updateSingleAabb(&body);
        }
        refreshVersions(b);
        placeGhosts(b, boxesLater);
    }

    void clampSpin(BodyRec& b) {
        const float max = b.rb->maxAngularVelocity();
        const btVector3 w = b.body->getAngularVelocity();
        const float len = w.length();
        if (len > max && len > 0) b.body->setAngularVelocity(w * (max / len));
    }

    // --- the step ---

    void watch(ColliderRec& r) {
        ColliderRec*& head = watched[r.transform];
        ColliderRec** link = &head;
        while (*link) link = &(*link)->nextOnTransform;
        *link = &r;
        r.nextOnTransform = nullptr;
        ++enabledColliders;
    }

    void unwatch(ColliderRec& r) {
        const auto it = watched.find(r.transform);
        if (it == watched.end()) return;
        for (ColliderRec** link = &it->second; *link; link = &(*link)->nextOnTransform) {
            if (*link != &r) continue;
            *link = r.nextOnTransform;
            r.nextOnTransform = nullptr;
            --enabledColliders;
            break;
        }
        if (!it->second) watched.erase(it);
    }

    // Takes over what moved since the last sync. Our own writes (bodies written back, kinematic
    // moves) are in the journal too; their colliders' versions were refreshed, so they are skipped.
    void syncTransforms(bool stepFollows) {
        if (runtime) {
            runtime->drainTransformJournal(journalScratch);
            for (const Transform* t : journalScratch) {
                const auto it = watched.find(t);
                if (it == watched.end()) continue;
                for (ColliderRec* r = it->second; r; r = r->nextOnTransform)
                    if (r->version != t->version()) changed.push_back(r);
            }
        }
        for (ColliderRec* r : changed) updateCollider(*r);
        changed.clear();
        for (auto& b : bodies)
            if (b->transform->version() != b->version || b->movePosition || b->moveRotation)
                updateBody(*b, stepFollows);
        if (!movedStatics.empty()) {
            const int n = dispatcher.getNumManifolds();
            for (int i = 0; i < n; ++i) {
                btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
                for (const btCollisionObject* o : {m->getBody0(), m->getBody1()}) {
                    if (o->getUserIndex() != kColliderObject ||
                        !static_cast<const ColliderRec*>(o->getUserPointer())->moved)
                        continue;
                    const btCollisionObject* other = o == m->getBody0() ? m->getBody1() : m->getBody0();
                    if (!other->isStaticOrKinematicObject())
                        const_cast<btCollisionObject*>(other)->activate();
                }
            }
            for (ColliderRec* r : movedStatics) r->moved = false;
            movedStatics.clear();
        }
    }

    void updateCollider(ColliderRec& r) {
        r.version = r.transform->version();
        // A collider on its body's own object stays with it (the body leaving detaches it).
        BodyRec* nb = r.body && r.body->object == r.object ? r.body : findBody(r);
        const Vector3 s = r.transform->lossyScale();
        if (nb != r.body || s != r.scale) {
            detach(r);
            r.scale = s;
            attach(r, nb);
            return;
        }
        // On its body's own object the pose relative to the body changes only with the scale.
        if (nb && nb->transform == r.transform) return;
        place(r);
    }

    // Trigger contacts are found afresh each step (a manifold keeps stale points for a while).
    // Pairs whose sides are both asleep are not tested by the step and keep their points. The
    // points of colliders whose layers no longer meet go too, so that they push nothing.
    void prepareManifolds() {
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (((a->getCollisionFlags() | b->getCollisionFlags()) &
                 btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
                (a->isActive() || b->isActive())) {
                m->clearManifold();
                continue;
            }
            const btManifoldPoint& p = m->getContactPoint(0);
            const ColliderRec* ra = resolve(a, p.m_index0);
            const ColliderRec* rb = resolve(b, p.m_index1);
            if (ra && rb && !layersMeet(*ra, *rb)) m->clearManifold();
        }
    }

    void writeBack() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (b.kinematic) {
                b.stepVelocity = fromBt(b.body->getLinearVelocity());
                continue;
            }
            if (!b.inWorld || !b.body->isActive()) continue;
            const btTransform& t = b.body->getWorldTransform();
            b.transform->setPositionAndRotation(fromBt(t.getOrigin()), fromBt(t.getRotation()));
            clampSpin(b);
            refreshVersions(b);
            placeGhosts(b);
        }
    }

    static bool pairAllowed(const ColliderRec& a, const ColliderRec& b, bool trigger) {
        if (!layersMeet(a, b)) return false;
        if (!a.body && !b.body) return false;
        if (a.body && a.body == b.body) return false;
        if (!trigger && !(a.body && !a.body->kinematic) && !(b.body && !b.body->kinematic)) return false;
        return true;
    }

    void harvest() {
        raw.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            const bool trigger = ((o0->getCollisionFlags() | o1->getCollisionFlags()) &
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
            const float limit = trigger ? 0.0f : kContactOffset;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.getDistance() > limit) continue;
                ColliderRec* a = resolve(o0, p.m_index0);
                ColliderRec* b = resolve(o1, p.m_index1);
                if (!a || !b || a == b || !a->enabled || !b->enabled || !pairAllowed(*a, *b, trigger))
                    continue;
                const bool aLo = a->serial < b->serial;
                ColliderRec* lo = aLo ? a : b;
                ColliderRec* hi = aLo ? b : a;
                const Vector3 normal = fromBt(p.m_normalWorldOnB);  // points toward o0
                raw.push_back({pairKey(*lo, *hi), trigger, lo, hi,
                               (fromBt(p.getPositionWorldOnA()) + fromBt(p.getPositionWorldOnB())) * 0.5f,
                               aLo ? normal : -normal, p.getDistance(),
                               static_cast<std::uint32_t>(raw.size())});
            }
        }
        // A plain sort with the harvesting order as the last key: stable without stable_sort's buffer.
        std::sort(raw.begin(), raw.end(), [](const ContactRec& x, const ContactRec& y) {
            if (x.key != y.key || x.trigger != y.trigger)
                return pairBefore(x.key, x.trigger, y.key, y.trigger);
            return x.seq < y.seq;
        });
        nextPairs.clear();
        nextContacts.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            const ContactRec& c = raw[i];
            if (nextPairs.empty() || nextPairs.back().key != c.key || nextPairs.back().trigger != c.trigger) {
                PairRec p;
                p.key = c.key;
                p.trigger = c.trigger;
                p.lo = c.lo;
                p.hi = c.hi;
                p.firstContact = static_cast<int>(nextContacts.size());
                nextPairs.push_back(p);
            }
            nextContacts.push_back(c);
            ++nextPairs.back().contactCount;
        }
    }

    // Compares the pairs of this step with the last step's: the ended ones go to `exits`.
    void diff() {
        exits.clear();
        size_t i = 0, j = 0;
        while (i < pairs.size() || j < nextPairs.size()) {
            if (j == nextPairs.size() ||
                (i < pairs.size() &&
                 pairBefore(pairs[i].key, pairs[i].trigger, nextPairs[j].key, nextPairs[j].trigger))) {
                if (!pairs[i].gone) exits.push_back(pairs[i]);
                ++i;
            } else if (i == pairs.size() ||
                       pairBefore(nextPairs[j].key, nextPairs[j].trigger, pairs[i].key, pairs[i].trigger)) {
                nextPairs[j].entering = true;
                ++j;
            } else {
                nextPairs[j].entering = pairs[i].gone;
                nextPairs[j].announced = !pairs[i].gone;
                ++i;
                ++j;
            }
        }
        pairs.swap(nextPairs);
        contacts.swap(nextContacts);
    }

    // --- calls ---

    Vector3 velocityOf(const ColliderRec& r, Phase phase) const {
        if (!r.body) return Vector3(0);
        return phase == Phase::Exit ? fromBt(r.body->body->getLinearVelocity()) : r.body->stepVelocity;
    }

    // Calls fn on each active and enabled component of obj, as the object was when the call
    // began. Calls nest (a handler may end other pairs): each level uses its own part of `cells`.
    template <class F>
    void callComponents(SceneObject& obj, F&& fn) {
        const size_t first = cells.size();
        for (const auto& c : obj.components()) cells.push_back(c->liveness());
        const size_t end = cells.size();
        for (size_t i = first; i < end; ++i) {
            auto* c = static_cast<Component*>(cells[i]->target);
            if (!c || !c->isActiveAndEnabled()) continue;
            try {
                fn(*c);
            } catch (const std::exception& e) {
                Log::error(e.what());
            }
        }
        cells.resize(first);
    }

    void deliverSide(ColliderRec& self, ColliderRec& other, const PairRec& p, Phase phase, bool selfIsLo) {
        if (self.dead || other.dead) return;
        // The body a collider moves with is kept in step with attachedRigidbody() (found again
        // whenever bodies come or go or the collider moves in the hierarchy).
        SceneObject* targets[2] = {self.object, nullptr};
        if (self.body && self.body->object != self.object) targets[1] = self.body->object;
        if (p.trigger) {
            Collider& o = *other.collider;
            for (SceneObject* t : targets) {
                if (!t || other.dead) continue;
                callComponents(*t, [&](Component& c) {
                    if (self.dead || other.dead) return;
                    if (phase == Phase::Enter)
                        c.onTriggerEnter(o);
                    else if (phase == Phase::Stay)
                        c.onTriggerStay(o);
                    else
                        c.onTriggerExit(o);
                });
            }
            return;
        }
        Collision col;
        col.collider = other.collider;
        col.sceneObject = other.object;
        col.transform = other.transform;
        col.rigidbody = other.collider->attachedRigidbody();
        col.relativeVelocity = velocityOf(other, phase) - velocityOf(self, phase);
        if (phase != Phase::Exit) {
            col.contacts.reserve(static_cast<size_t>(p.contactCount));
            for (int i = 0; i < p.contactCount; ++i) {
                const ContactRec& k = contacts[static_cast<size_t>(p.firstContact + i)];
                col.contacts.push_back(
                    {k.point, selfIsLo ? k.normal : -k.normal, k.separation, self.collider, other.collider});
            }
        }
        for (SceneObject* t : targets) {
            if (!t || other.dead) continue;
            callComponents(*t, [&](Component& c) {
                if (self.dead || other.dead) return;
                if (phase == Phase::Enter)
                    c.onCollisionEnter(col);
                else if (phase == Phase::Stay)
                    c.onCollisionStay(col);
                else
                    c.onCollisionExit(col);
            });
        }
    }

    void deliverPair(const PairRec& p, Phase phase) {
        deliverSide(*p.lo, *p.hi, p, phase, true);
        deliverSide(*p.hi, *p.lo, p, phase, false);
    }

    void deliverStep() {
        ++delivering;
        for (size_t k = 0; k < exits.size(); ++k) {
            if (exits[k].gone) continue;
            exits[k].gone = true;
            deliverPair(exits[k], Phase::Exit);
        }
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (pairs[k].gone || !pairs[k].entering) continue;
            pairs[k].announced = true;
            deliverPair(pairs[k], Phase::Enter);
        }
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (pairs[k].gone || pairs[k].entering) continue;
            deliverPair(pairs[k], Phase::Stay);
        }
        --delivering;
        if (delivering == 0) finishDelivery();
    }

    // The pairs of a destroyed collider end at once (it is still readable now).
    void endPairsOf(const ColliderRec& r) {
        ++delivering;
        for (size_t k = 0; k < exits.size(); ++k) {
            if (exits[k].gone || (exits[k].lo != &r && exits[k].hi != &r)) continue;
            exits[k].gone = true;
            deliverPair(exits[k], Phase::Exit);
        }
        for (size_t k = 0; k < pairs.size(); ++k) {
            PairRec& p = pairs[k];
            if (p.gone || (p.lo != &r && p.hi != &r)) continue;
            p.gone = true;
            if (p.announced) deliverPair(p, Phase::Exit);
        }
        --delivering;
    }

    void finishDelivery() {
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const PairRec& p) { return p.gone; }),
                    pairs.end());
        exits.clear();
        deadColliders.clear();
        deadBodies.clear();
    }

    void applyDampingAll() {
        for (auto& b : bodies)
            b->body->setDamping(dampingFor(b->rb->drag(), stepSeconds),
                                dampingFor(b->rb->angularDrag(), stepSeconds));
    }
};

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    for (auto& r : impl_->colliders) {
        r->collider->world_ = nullptr;
        r->collider->rec_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        b->rb->world_ = nullptr;
        b->rb->body_ = nullptr;
    }
}

void PhysicsWorld::onFixedStep() { simulate(Time::fixedDeltaTime()); }

void PhysicsWorld::simulate(float seconds) {
    Impl& w = *impl_;
    if (w.stepping || w.delivering > 0) {
        Log::error("[PhysicsWorld::simulate] the world cannot step from inside a physics call");
        return;
    }
    if (!(seconds > 0)) return;
    w.stepping = true;
    if (seconds != w.stepSeconds) {
        w.stepSeconds = seconds;
        w.applyDampingAll();
    }
    w.syncTransforms(true);
    w.prepareManifolds();
    for (auto& b : w.bodies)
        if (!b->kinematic) b->stepVelocity = fromBt(b->body->getLinearVelocity());
    w.world.stepSimulation(seconds, 0, seconds);
    w.writeBack();
    w.harvest();
    w.diff();
    w.stepping = false;
    w.deliverStep();
}

void PhysicsWorld::syncTransforms() {
    if (!impl_->stepping) impl_->syncTransforms(false);
}

void PhysicsWorld::beforeQuery() {
    if (autoSyncTransforms_) syncTransforms();
}

void PhysicsWorld::setGravity(const Vector3& g) {
    gravity_ = g;
    Impl& w = *impl_;
    w.gravity = g;
    w.world.setGravity(toBt(g));
    for (auto& b : w.bodies) {
        if (b->kinematic || !b->rb->useGravity()) continue;
        b->body->setGravity(toBt(g));
        b->body->activate();
    }
}

namespace {
void checkLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::out_of_range("[Physics::ignoreLayerCollision] layers are numbered 0..31");
}
}  // namespace

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    checkLayer(a);
    checkLayer(b);
    Impl& w = *impl_;
    if (ignore) {
        w.layerMasks[a] &= ~(1u << b);
        w.layerMasks[b] &= ~(1u << a);
    } else {
        w.layerMasks[a] |= 1u << b;
        w.layerMasks[b] |= 1u << a;
    }
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    checkLayer(a);
    checkLayer(b);
    return !(impl_->layerMasks[a] & (1u << b));
}

std::uint32_t PhysicsWorld::layerCollisionMask(int layer) const {
    checkLayer(layer);
    return impl_->layerMasks[layer];
}

int PhysicsWorld::colliderCount() const { return impl_->enabledColliders; }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::pairCount() const {
    return static_cast<int>(
        std::count_if(impl_->pairs.begin(), impl_->pairs.end(), [](const PairRec& p) { return !p.gone; }));
}

// --- colliders ---

void PhysicsWorld::colliderEnabled(Collider& c) {
    Impl& w = *impl_;
    if (!c.rec_) {
        auto r = std::make_unique<ColliderRec>();
        r->collider = &c;
        r->transform = &c.transform();
        r->object = &c.sceneObject();
        r->serial = w.nextSerial++;
        r->slot = static_cast<int>(w.colliders.size());
        c.rec_ = r.get();
        c.world_ = this;
        w.colliders.push_back(std::move(r));
    }
    ColliderRec& r = *c.rec_;
    if (r.enabled) return;
    r.enabled = true;
    r.trigger = c.isTrigger();
    r.layerMasks = w.layerMasks;
    r.scale = r.transform->lossyScale();
    r.version = r.transform->version();
    w.watch(r);
    w.attach(r, w.findBody(r));
}

void PhysicsWorld::colliderDisabled(Collider& c) {
    Impl& w = *impl_;
    ColliderRec* r = c.rec_;
    if (!r || !r->enabled) return;
    w.detach(*r);
    r->enabled = false;
    w.unwatch(*r);
}

void PhysicsWorld::colliderDestroyed(Collider& c, bool deliverExits) {
    Impl& w = *impl_;
    ColliderRec* r = c.rec_;
    if (!r) return;
    colliderDisabled(c);
    if (deliverExits) w.endPairsOf(*r);
    for (PairRec& p : w.pairs)
        if (p.lo == r || p.hi == r) p.gone = true;
    for (PairRec& p : w.exits)
        if (p.lo == r || p.hi == r) p.gone = true;
    r->dead = true;
    c.rec_ = nullptr;
    c.world_ = nullptr;
    const auto slot = static_cast<size_t>(r->slot);
    std::unique_ptr<ColliderRec> owned = std::move(w.colliders[slot]);
    if (slot + 1 != w.colliders.size()) {
        w.colliders[slot] = std::move(w.colliders.back());
        w.colliders[slot]->slot = static_cast<int>(slot);
    }
    w.colliders.pop_back();
    w.deadColliders.push_back(std::move(owned));
    if (w.delivering == 0) w.finishDelivery();
}

void PhysicsWorld::colliderChanged(Collider& c) {
    Impl& w = *impl_;
    ColliderRec* r = c.rec_;
    if (!r) return;
    r->meshDirty = true;
    if (!r->enabled) return;
    r->trigger = c.isTrigger();
    w.reattach(*r);
}

// --- bodies ---

void PhysicsWorld::bodyEnabled(Rigidbody& rb) {
    Impl& w = *impl_;
    if (rb.body_) return;
    auto owned = std::make_unique<BodyRec>();
    BodyRec& b = *owned;
    b.rb = &rb;
    b.transform = &rb.transform();
    b.object = &rb.sceneObject();
    b.slot = static_cast<int>(w.bodies.size());
    b.compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.compound.get(), btVector3(0, 0, 0));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    const btTransform t = pose(b.transform->position(), b.transform->rotation());
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.version = b.transform->version();
    rb.body_ = &b;
    rb.world_ = this;
    w.bodies.push_back(std::move(owned));
    w.rebuildBody(b);
    if (!b.kinematic) {
        b.body->setLinearVelocity(toBt(rb.velocity_));
        b.body->setAngularVelocity(toBt(rb.angularVelocity_));
        w.clampSpin(b);
    }
    rb.velocity_ = Vector3(0);
    rb.angularVelocity_ = Vector3(0);
    // Colliders already in the world below this object now move with it.
    for (Collider* c : rb.getComponentsInChildren<Collider>()) {
        ColliderRec* r = c->rec_;
        if (r && r->enabled && w.findBody(*r) != r->body) w.reattach(*r);
    }
}

void PhysicsWorld::bodyDisabled(Rigidbody& rb) {
    Impl& w = *impl_;
    BodyRec* b = rb.body_;
    if (!b) return;
    rb.body_ = nullptr;
    b->leaving = true;
    if (b->inWorld) {
        w.wakeTouching(b->body.get());
        w.world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    b->body->setCollisionShape(nullptr);
    b->compound.reset();
    b->direct = false;
    std::vector<ColliderRec*> attached = b->solids;
    attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRec* r : attached) {
        w.detach(*r);
        if (r->collider->isActiveAndEnabled())
            w.attach(*r, w.findBody(*r));
        else
            colliderDisabled(*r->collider);  // its object is going inactive: its onDisable follows
    }
    rb.world_ = nullptr;
    const auto slot = static_cast<size_t>(b->slot);
    std::unique_ptr<BodyRec> owned = std::move(w.bodies[slot]);
    if (slot + 1 != w.bodies.size()) {
        w.bodies[slot] = std::move(w.bodies.back());
        w.bodies[slot]->slot = static_cast<int>(slot);
    }
    w.bodies.pop_back();
    w.deadBodies.push_back(std::move(owned));
    if (w.delivering == 0) w.deadBodies.clear();
}

void PhysicsWorld::bodyDestroyed(Rigidbody& rb) { bodyDisabled(rb); }

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    Impl& w = *impl_;
    BodyRec* b = rb.body_;
    if (!b) return;
    if (b->kinematic != rb.isKinematic()) {
        // Mesh colliders change between triangle mesh and convex hull with the body's kind.
        b->kinematic = rb.isKinematic();
        const std::vector<ColliderRec*> solids = b->solids;
        for (ColliderRec* r : solids)
            if (r->collider->shape().kind == ColliderShape::Kind::Mesh) w.reattach(*r);
        w.rebuildBody(*b);
        return;
    }
    w.configureBody(*b);
    b->body->activate(true);
}

Vector3 PhysicsWorld::bodyVelocity(const Rigidbody& rb, bool angular) const {
    const BodyRec* b = rb.body_;
    if (!b) return angular ? rb.angularVelocity_ : rb.velocity_;
    return fromBt(angular ? b->body->getAngularVelocity() : b->body->getLinearVelocity());
}

void PhysicsWorld::setBodyVelocity(Rigidbody& rb, const Vector3& v, bool angular) {
    BodyRec* b = rb.body_;
    if (!b) {
        (angular ? rb.angularVelocity_ : rb.velocity_) = v;
        return;
    }
    if (b->kinematic) return;
    btRigidBody& body = *b->body;
    if (angular) {
        body.setAngularVelocity(toBt(v) * body.getAngularFactor());
        impl_->clampSpin(*b);
    } else {
        body.setLinearVelocity(toBt(v) * body.getLinearFactor());
    }
    body.activate(true);
}

void PhysicsWorld::bodyPose(const Rigidbody& rb, Vector3& position, Quaternion& rotation) const {
    if (const BodyRec* b = rb.body_) {
        const btTransform& t = b->body->getWorldTransform();
        position = fromBt(t.getOrigin());
        rotation = fromBt(t.getRotation());
        return;
    }
    position = rb.transform().position();
    rotation = rb.transform().rotation();
}

void PhysicsWorld::moveBody(Rigidbody& rb, const std::optional<Vector3>& position,
                            const std::optional<Quaternion>& rotation) {
    BodyRec* b = rb.body_;
    if (!b) return;
    if (position) b->movePosition = position;
    if (rotation) b->moveRotation = glm::normalize(*rotation);
}

void PhysicsWorld::applyForce(Rigidbody& rb, const Vector3& v, const Vector3* worldPoint, ForceMode mode,
                              bool torque) {
    if (rb.isKinematic()) return;
    BodyRec* b = rb.body_;
    if (!b) {
        // Not simulated: only the instant kinds leave a trace, in the velocity handed over later.
        if (torque) {
            if (mode == ForceMode::VelocityChange) rb.angularVelocity_ += v;
        } else if (mode == ForceMode::Impulse) {
            rb.velocity_ += v / rb.mass();
        } else if (mode == ForceMode::VelocityChange) {
            rb.velocity_ += v;
        }
        return;
    }
    btRigidBody& body = *b->body;
    body.activate(true);
    const btVector3 f = toBt(v);
    if (!torque) {
        const btVector3 rel =
            worldPoint ? toBt(*worldPoint) - body.getCenterOfMassPosition() : btVector3(0, 0, 0);
        switch (mode) {
            case ForceMode::Force:
            case ForceMode::Acceleration: {
                const btVector3 force = mode == ForceMode::Force ? f : f * rb.mass();
                if (worldPoint)
                    body.applyForce(force, rel);
                else
                    body.applyCentralForce(force);
                break;
            }
            case ForceMode::Impulse:
            case ForceMode::VelocityChange: {
                const btVector3 impulse = mode == ForceMode::Impulse ? f : f * rb.mass();
                body.updateInertiaTensor();
                if (worldPoint)
                    body.applyImpulse(impulse, rel);
                else
                    body.applyCentralImpulse(impulse);
                break;
            }
        }
    } else {
        switch (mode) {
            case ForceMode::Force:
                body.applyTorque(f);
                break;
            case ForceMode::Acceleration: {
                // Torque that gives this angular acceleration: R * I * R^T * a.
                const btMatrix3x3& basis = body.getWorldTransform().getBasis();
                const btVector3 local = basis.transpose() * f;
                body.applyTorque(basis * (local * body.getLocalInertia()));
                break;
            }
            case ForceMode::Impulse:
                body.updateInertiaTensor();
                body.applyTorqueImpulse(f);
                break;
            case ForceMode::VelocityChange:
                body.setAngularVelocity(body.getAngularVelocity() + f * body.getAngularFactor());
                break;
        }
    }
    impl_->clampSpin(*b);
}

bool PhysicsWorld::bodySleeping(const Rigidbody& rb) const {
    const BodyRec* b = rb.body_;
    return !b || b->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::setBodySleeping(Rigidbody& rb, bool sleeping) {
    BodyRec* b = rb.body_;
    if (!b || b->kinematic) return;
    if (sleeping) {
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->forceActivationState(ISLAND_SLEEPING);
    } else {
        b->body->activate(true);
    }
}

// --- queries ---

namespace {

struct QueryFilter {
    std::uint32_t layers;
    bool triggers;

    bool inLayers(const ColliderRec& r) const { return (layers >> layerOf(r)) & 1u; }
    bool accepts(const btBroadphaseProxy* proxy) const {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderObject)
            return accepts(static_cast<const ColliderRec*>(o->getUserPointer()));
        if (o->getUserIndex() != kBodyObject) return false;
        for (const ColliderRec* s : static_cast<const BodyRec*>(o->getUserPointer())->solids)
            if (inLayers(*s)) return true;
        return false;
    }
    bool accepts(const ColliderRec* r) const {
        return r && r->enabled && inLayers(*r) && (triggers || !r->trigger);
    }
};

struct RayHitRec {
    ColliderRec* rec;
    btScalar fraction;
    btVector3 normal;
    int triangle;
};

struct RayQuery final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    std::vector<RayHitRec> hits;  // all: nearest per collider; otherwise the nearest only

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* rec = resolve(r.m_collisionObject, part);
        if (!filter.accepts(rec)) return m_closestHitFraction;
        // A ray starting inside a convex shape reports it at its origin; it does not count.
        if (r.m_hitFraction <= 0 && rec->collider->shape().kind != ColliderShape::Kind::Mesh)
            return m_closestHitFraction;
        const btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const int triangle = rec->collider->shape().kind == ColliderShape::Kind::Mesh && rec->own ? part : -1;
        if (!all) {
            if (hits.empty())
                hits.push_back({rec, r.m_hitFraction, normal, triangle});
            else if (r.m_hitFraction < hits[0].fraction)
                hits[0] = {rec, r.m_hitFraction, normal, triangle};
            m_closestHitFraction = hits[0].fraction;
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        for (RayHitRec& h : hits) {
            if (h.rec != rec) continue;
            if (r.m_hitFraction < h.fraction) h = {rec, r.m_hitFraction, normal, triangle};
            return m_closestHitFraction;
        }
        hits.push_back({rec, r.m_hitFraction, normal, triangle});
        return m_closestHitFraction;
    }
};

std::vector<RaycastHit> runRay(btDiscreteDynamicsWorld& world, const Vector3& origin,
                               const Vector3& direction, float maxDistance, QueryFilter filter,
                               bool backfaces, bool all) {
    std::vector<RaycastHit> out;
    const float len = math::magnitude(direction);
    if (!(maxDistance > 0) || !(len > 1e-12f) || !std::isfinite(len)) return out;
    const Vector3 d = direction / len;
    const float dist = std::min(maxDistance, Physics::kMaxRayDistance);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + d * dist);
    RayQuery q;
    q.filter = filter;
    q.all = all;
    q.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (!backfaces) q.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    world.rayTest(from, to, q);
    std::sort(q.hits.begin(), q.hits.end(), [](const RayHitRec& a, const RayHitRec& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.rec->serial < b.rec->serial;
    });
    for (const RayHitRec& h : q.hits) {
        RaycastHit hit;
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

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
    beforeQuery();
    const bool t = triggers == QueryTriggerInteraction::UseGlobal
                       ? queriesHitTriggers_
                       : triggers == QueryTriggerInteraction::Collide;
    auto hits = runRay(impl_->world, origin, direction, maxDistance,
                       {static_cast<std::uint32_t>(layerMask), t}, queriesHitBackfaces_, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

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
            if (cp.getDistance() > 0) return 0;
            const bool first = w0->getCollisionObject() != probe;
            ColliderRec* rec =
                resolve(first ? w0->getCollisionObject() : w1->getCollisionObject(), first ? index0 : index1);
            if (filter.accepts(rec) && std::find(found.begin(), found.end(), rec) == found.end())
                found.push_back(rec);
            return 0;
        }
    };
    std::vector<Collider*> out;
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
