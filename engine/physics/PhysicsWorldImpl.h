#pragma once
// Internals of the physics world, shared by the files that implement it by job: the records of
// colliders, bodies and contacts, Bullet helpers, and the world's state (PhysicsWorld::Impl).
// Not for use outside engine/physics.

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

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
    std::uint32_t freshStep = 0;  // the step `freshHead` belongs to
    int freshHead = -1;           // its last pair new at that step, as `lo` (in Impl::fresh)
    const std::uint32_t* layerMasks = nullptr;  // the world's collision matrix
    BodyRec* body = nullptr;                    // the body it is part of, or nullptr (static)
    // Collider::attachedRigidbody(), as found when the counts of bodies made or destroyed and of
    // re-parentings were these (see attachedBodyOf).
    Rigidbody* attached = nullptr;
    std::uint32_t attachedLifetimes = 0;
    std::uint32_t attachedParents = 0;
    bool attachedKnown = false;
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
    Vector3 point;
    Vector3 normal;  // toward the pair's `lo`
    float separation;
};

// A pair of colliders overlapping (trigger) or touching (solid). The table of pairs lives from
// step to step: a step finds each pair again by its key, so a pair that stays costs its lookup
// and its calls, and only pairs that begin or end change the table.
struct PairRec {
    std::uint64_t key = 0;
    bool trigger = false;
    ColliderRec* lo = nullptr;  // the collider enabled first
    ColliderRec* hi = nullptr;
    std::uint32_t seen = 0;  // the last step that found contacts of the pair
    int nextFresh = -1;      // the next pair new this step with the same `lo` (in Impl::fresh)
    bool entering = false;   // new at the last step
    bool announced = false;  // its enter call has gone out
    bool gone = false;       // ended outside a step (destroyed collider) or its exit went out
    // A solid pair of two single colliders whose sides were both asleep when its points were
    // last read: while they stay asleep Bullet leaves its manifold alone, and so the pair keeps
    // its points from step to step without reading them again.
    bool resting = false;
    // Solid pairs: the points of the last step, in the order Bullet's manifolds hold them. The
    // storage is kept from step to step.
    std::vector<ContactRec> points;
};

enum class Phase { Enter, Stay, Exit };


inline btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform pose(const Vector3& p, const Quaternion& q) { return btTransform(toBt(q), toBt(p)); }

inline bool samePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
    return std::fabs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-7f;
}

inline std::uint64_t pairKey(const ColliderRec& lo, const ColliderRec& hi) {
    return (static_cast<std::uint64_t>(lo.serial) << 32) | hi.serial;
}

inline bool pairBefore(std::uint64_t ka, bool ta, std::uint64_t kb, bool tb) { return ka != kb ? ka < kb : ta < tb; }
inline bool pairBefore(const PairRec& a, const PairRec& b) { return pairBefore(a.key, a.trigger, b.key, b.trigger); }

// Touching surfaces use the average of their values.
inline btScalar combineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
inline btScalar combineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Layers are read when they matter (no pass over every collider to find changed ones): the
// broadphase pairs objects whatever their layers, and the matrix is applied to each pair of
// colliders in the narrow phase, to the calls and to the queries.
inline int layerOf(const ColliderRec& r) { return r.object->layer(); }
inline bool layersMeet(const ColliderRec& a, const ColliderRec& b) {
    return (a.layerMasks[layerOf(a)] >> layerOf(b)) & 1u;
}

// The collision matrix applied to single colliders inside a body's compound.
inline bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    const auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    if (!ra || !rb) return true;
    return layersMeet(*ra, *rb);
}

inline ColliderRec* soleCollider(const btCollisionObject* o);

// The world's dispatcher knows whether any two layers ignore each other: while none do (the usual
// case) pairs skip the layer test, which reads both colliders and their objects.
struct LayeredDispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool layersAllMeet = true;
};

// Whether a trigger call about this collider would reach a component: of its object, or of its
// body's object. (The objects' hook bits only ever grow, so a pair skipped here is tested again
// as soon as a handler comes.)
constexpr std::uint32_t kTriggerHookBits = kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit;
inline bool triggerHeard(const ColliderRec& r) {
    std::uint32_t hooks = r.object->componentHooks();
    if (r.body) hooks |= r.body->object->componentHooks();
    return (hooks & kTriggerHookBits) != 0;
}

// The same for objects that are one collider each (compounds are filtered child by child above),
// and trigger pairs whose calls nobody would receive are not tested at all: a trigger pushes
// nothing, so an overlap nobody hears of is not worth its narrow phase (a trigger of the
// vehicle over a terrain mesh costs as much as a body resting on it).
// Pairs both of whose sides are asleep (most of them: resting hair against the ground and the
// tufts) are left at once, as Bullet's own callback would leave them, before anything else is read.
inline void layeredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                         const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!o0->isActive() && !o1->isActive()) return;
    const bool allMeet = static_cast<const LayeredDispatcher&>(dispatcher).layersAllMeet;
    const bool trigger = ((o0->getCollisionFlags() | o1->getCollisionFlags()) &
                          btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    if (trigger || !allMeet) {
        const ColliderRec* a = soleCollider(o0);
        const ColliderRec* b = soleCollider(o1);
        if (a && b) {
            if (!allMeet && !layersMeet(*a, *b)) return;
            if (trigger && !triggerHeard(*a) && !triggerHeard(*b)) return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

struct ObjectInfo {
    const BodyRec* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    bool ours = false;
};

inline ObjectInfo infoOf(const btCollisionObject* o) {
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
inline bool objectsMayPair(const btCollisionObject* a, const btCollisionObject* b) {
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

inline ColliderRec* soleCollider(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->direct) return b->solids[0];
    }
    return nullptr;
}

inline ColliderRec* resolve(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->solids.size() == 1) return b->solids[0];
        if (index >= 0 && index < static_cast<int>(b->solids.size()))
            return b->solids[static_cast<size_t>(index)];
    }
    return nullptr;
}

// The Rigidbody on the collider's object or a parent (Collider::attachedRigidbody), as the walk up
// the hierarchy found it, kept until bodies are made or destroyed or any object changes parents.
inline Rigidbody* attachedBodyOf(ColliderRec& r) {
    const std::uint32_t lifetimes = Rigidbody::s_lifetimes_, parents = Transform::parentChanges();
    // (Counts first: a body destroyed and freed bumped them. One destroyed but not freed yet is
    // still readable.)
    if (!r.attachedKnown || r.attachedLifetimes != lifetimes || r.attachedParents != parents ||
        (r.attached && r.attached->isDestroyed())) {
        r.attached = nullptr;
        for (const SceneObject* o = r.object; o && !r.attached; o = o->parent())
            r.attached = o->getComponent<Rigidbody>();
        r.attachedLifetimes = lifetimes;
        r.attachedParents = parents;
        r.attachedKnown = true;
    }
    return r.attached;
}

// A root's world position is its local one: read without building its world matrix.
inline Vector3 worldPositionOf(const Transform& t) { return t.parent() ? t.position() : t.localPosition(); }

inline float minOf(const Vector3& v) { return std::min({v.x, v.y, v.z}); }
inline float maxOf(const Vector3& v) { return std::max({v.x, v.y, v.z}); }

// Bullet damps by (1 - d)^dt per step; our drag scales the velocity by 1 / (1 + dt * drag).
inline float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + dt * drag), 1.0f / dt), 0.0f, 1.0f);
}

inline bool validMesh(const std::vector<Vector3>& v, const std::vector<int>& t, std::string& why) {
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

}  // namespace physics_detail

using namespace physics_detail;

// Bullet damps and predicts the motion of every dynamic body at each step, asleep or not. A
// sleeping body has no velocity (Bullet clears it as the body falls asleep), so that changes
// nothing, and the predicted pose is read only while a body is awake: a body woken before a step
// is predicted by that step, one woken inside a step gets its pose from the step's integration.
// Resting hair pieces pile up in a level, so only the awake ones are predicted.
struct SleepAwareWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void predictUnconstraintMotion(btScalar seconds) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            body->applyDamping(seconds);
            body->predictIntegratedTransform(seconds, body->getInterpolationWorldTransform());
        }
    }
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    LayeredDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SleepAwareWorld world{&dispatcher, &broadphase, &solver, &config};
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

    std::vector<PairRec> pairs;   // confirmed at the last step, by key
    std::vector<PairRec> exits;   // ended at the last step
    bool pairsEnded = false;      // some of `pairs` ended outside a step: to be dropped
    std::vector<PairRec> fresh;   // found at this step and not in `pairs`, in finding order
    std::vector<PairRec> merged;  // scratch of the merge of `fresh` into `pairs`
    std::uint32_t stepCount = 0;  // steps harvested so far (PairRec::seen)
    // The components being called (calls nest: each level uses its own part). Inside a frame the
    // memory of a component destroyed by a handler is kept until the frame ends, so during a
    // fixed step plain pointers on the stack do; other calls (and objects with very many
    // components) hold the liveness cells instead.
    static constexpr size_t kCalledOnStack = 16;
    std::vector<std::shared_ptr<detail::Liveness>> cells;
    bool inFrame = false;  // the delivery going out runs inside a fixed step of the runtime
    Collision contactCall;  // reused by enter and stay calls of solid pairs (its points' storage)

    Impl();

    ~Impl();

    // --- shapes ---

    BodyRec* findBody(const ColliderRec& r) const;

    void buildShape(ColliderRec& r);

    std::unique_ptr<btCollisionShape> buildMesh(ColliderRec& r, const ColliderShape& s);

    // --- placement ---

    static btTransform worldPose(const ColliderRec& r);

    static btTransform localPose(const ColliderRec& r, const BodyRec& b);

    void addOwnObject(ColliderRec& r);

    static void paddedAabb(const btCollisionObject& co, btVector3& lo, btVector3& hi);

    void removeOwnObject(ColliderRec& r);

    void attach(ColliderRec& r, BodyRec* b);

    void detach(ColliderRec& r);

    void reattach(ColliderRec& r);

    // Wakes the dynamic bodies touching `o`, which is about to move or go.
    void wakeTouching(const btCollisionObject* o);

    void place(ColliderRec& r);

    // --- bodies ---

    void configureBody(BodyRec& b);

    static float volumeOf(const btCollisionShape& shape);

    // Inertia of the solid colliders about the body's origin, mass shared by volume (Bullet's
    // compound inertia would take the whole compound as one box).
    static btVector3 inertiaOf(const BodyRec& b, float mass);

    void rebuildBody(BodyRec& b);

    // `boxesLater`: a step follows at once, and it updates the boxes of every awake object itself.
    void placeGhosts(BodyRec& b, bool boxesLater = false);

    // Our own writes to a body's transform also move its colliders' transforms; they are not
    // moves by code.
    void refreshVersions(BodyRec& b);

    // Bodies and their triggers stay awake (kinematic ones never sleep, moved dynamic ones are
    // woken), so a step that follows updates their boxes: `boxesLater` leaves that to it.
    void updateBody(BodyRec& b, bool boxesLater);

    void clampSpin(BodyRec& b);

    // --- the step ---

    void watch(ColliderRec& r);

    void unwatch(ColliderRec& r);

    // Takes over what moved since the last sync. Our own writes (bodies written back, kinematic
    // moves) are in the journal too; their colliders' versions were refreshed, so they are skipped.
    void syncTransforms(bool stepFollows);

    void updateCollider(ColliderRec& r);

    // Trigger contacts are found afresh each step (a manifold keeps stale points for a while).
    // Pairs whose sides are both asleep are not tested by the step and keep their points. The
    // points of colliders whose layers no longer meet go too, so that they push nothing.
    void prepareManifolds();

    // The step of a world without dynamic bodies: nothing to solve or integrate, so only the
    // kinematic bodies' velocities (from their moves) and the collision pass.
    void collideOnly(float seconds);

    void writeBack();

    bool pairAllowed(const ColliderRec& a, const ColliderRec& b, bool trigger) const;

    // Finds this step's pairs in Bullet's manifolds: pairs that stay are marked in the table, new
    // ones collected in `fresh`.
    void harvest();

    PairRec* findPair(std::uint64_t key, bool trigger, ColliderRec& lo, ColliderRec& hi);

    // Marks a resting pair found again as it was (see PairRec::resting); false when the manifold
    // of these two objects is not such a pair's.
    bool keepResting(const btCollisionObject* o0, const btCollisionObject* o1);

    // Moves the pairs the step did not find to `exits` and merges the new ones into the table.
    void diff();

    // --- calls ---

    Vector3 velocityOf(const ColliderRec& r, Phase phase) const;

    // Calls fn on each active and enabled component of obj that overrides `hook` (HookBits), as
    // the object was when the call began. Calls nest (a handler may end other pairs).
    template <class F>
    void callComponents(SceneObject& obj, std::uint32_t hook, F&& fn) {
        const auto& list = obj.components();
        if (inFrame && list.size() <= kCalledOnStack) {
            Component* called[kCalledOnStack];
            const size_t n = list.size();
            size_t m = 0;
            for (size_t i = 0; i < n; ++i)
                if (list[i]->hooks() & hook) called[m++] = list[i].get();
            for (size_t i = 0; i < m; ++i) {
                Component* c = called[i];
                if (!c->isActiveAndEnabled()) continue;  // false once destroyed
                callOne(*c, fn);
            }
            return;
        }
        const size_t first = cells.size();
        for (const auto& c : obj.components())
            if (c->hooks() & hook) cells.push_back(c->liveness());
        const size_t end = cells.size();
        for (size_t i = first; i < end; ++i) {
            auto* c = static_cast<Component*>(cells[i]->target);
            if (!c || !c->isActiveAndEnabled()) continue;
            callOne(*c, fn);
        }
        cells.resize(first);
    }

    template <class F>
    static void callOne(Component& c, F& fn) {
        try {
            fn(c);
        } catch (const std::exception& e) {
            Log::error(e.what());
        }
    }

    void deliverSide(ColliderRec& self, ColliderRec& other, const PairRec& p, Phase phase, bool selfIsLo);

    void deliverPair(const PairRec& p, Phase phase);

    // The outermost call of a delivery decides how the components being called are held.
    void beginDelivery();

    void deliverStep();

    // The pairs of a destroyed collider end at once (it is still readable now).
    void endPairsOf(const ColliderRec& r);

    void finishDelivery();

    void applyDampingAll();
};

}  // namespace engine
