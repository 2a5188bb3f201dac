// The physics world's shapes and bodies, and how they follow the transforms (and back): each step
// updates what the runtime's transform journal lists, and writes simulated poses back.
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// Without a current runtime there is no journal, and syncTransforms then skips its search for
// moved colliders.
PhysicsWorld::Impl::Impl() {
    runtime = Runtime::currentOrNull();
    if (runtime) runtime->enableTransformJournal();
    // With every bit set, no pair of layers starts out ignored.
    std::fill(std::begin(layerMasks), std::end(layerMasks), ~0u);
    // Static objects stay asleep and keep their boxes; only what moves is updated per step.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(toBt(gravity));
    // Penetration is pushed out without adding velocity: a body that lands does not pop up.
    world.getSolverInfo().m_splitImpulse = true;
    // Bullet compares this with the signed contact distance, so at 0 the split applies to shallow
    // overlaps as well as deep ones.
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // These callbacks are Bullet globals, shared by all worlds in the process, unlike the
    // dispatcher's near callback below.
    gCalculateCombinedFrictionCallback = &combineFriction;
    gCalculateCombinedRestitutionCallback = &combineRestitution;
    gCompoundChildShapePairCallback = &childPairAllowed;
    gCompoundCompoundChildShapePairCallback = &childPairAllowed;
    dispatcher.setNearCallback(&layeredNearCallback);
}

// Bullet's world keeps raw pointers to these objects, so they are taken out before the records
// that own them are freed.
PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& r : colliders)
        if (r->own) removeOwnObject(*r);
}

// Starts at the collider's own object and walks up, so the nearest Rigidbody wins. nullptr means
// the collider is static.
BodyRec* PhysicsWorld::Impl::findBody(const ColliderRec& r) const {
    for (const SceneObject* o = r.object; o; o = o->parent())
        if (Rigidbody* rb = o->getComponent<Rigidbody>()) return rb->body_;
    return nullptr;
}

// Turns the collider's description and r.scale into a Bullet shape. The mesh case also reads
// r.body, which must therefore be set first. r.shape stays null for Kind::None and for an empty or
// rejected mesh.
void PhysicsWorld::Impl::buildShape(ColliderRec& r) {
    r.shape.reset();
    const ColliderShape s = r.collider->shape();
    const Vector3 as = glm::abs(r.scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (s.kind) {
        case ColliderShape::Kind::None:
            break;
        case ColliderShape::Kind::Box: {
            // Size (2, 1, 4) at scale (1, -2, 1) gives half extents (1, 1, 2). The absolute values
            // let mirrored scales work, and kMinExtent keeps a flat box from having no thickness.
            const Vector3 half = glm::max(glm::abs(s.size) * as * 0.5f, Vector3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // A margin of at most a tenth of the thinnest half extent stops it from swallowing a
            // thin box.
            box->setMargin(std::min(kBoxMargin, 0.1f * minOf(half)));
            shape = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere:
            // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale
            // (1, 3, 2) becomes 1.5.
            shape =
                std::make_unique<btSphereShape>(std::max(std::fabs(s.radius) * maxOf(as), kMinExtent));
            break;
        case ColliderShape::Kind::Capsule: {
            const int axis = std::clamp(s.direction, 0, 2);
            // The two axes across the capsule; for axis 1 these are 2 and 0, that is Z and X.
            const float side = std::max(as[(axis + 1) % 3], as[(axis + 2) % 3]);
            const float radius = std::max(std::fabs(s.radius) * side, kMinExtent);
            // Bullet wants the length between the cap centres, not the full height: height 2 with
            // radius 0.5 leaves 1. A height below the diameter gives 0, which is a sphere.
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

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::buildMesh(ColliderRec& r, const ColliderShape& s) {
    // The record keeps its own copy of the mesh because meshData points into it. meshBvh goes
    // before meshData, which it refers to, and both go before the vectors change.
    if (r.meshDirty) {
        r.meshDirty = false;
        r.meshBvh.reset();
        r.meshData.reset();
        r.meshVertices = s.vertices ? *s.vertices : std::vector<Vector3>{};
        r.meshTriangles = s.triangles ? *s.triangles : std::vector<int>{};
        std::string why;
        if (!validMesh(r.meshVertices, r.meshTriangles, why)) {
            // The cleared lists stay empty and meshDirty is already off, so a bad mesh is reported
            // once per change and not at each rebuild.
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
        // false puts off the bounding box update, which would otherwise run for each point;
        // recalcLocalAabb does it once at the end.
        for (const Vector3& v : r.meshVertices) hull->addPoint(toBt(v), false);
        hull->recalcLocalAabb();
        hull->setLocalScaling(toBt(r.scale));
        hull->setMargin(0.01f);
        return hull;
    }
    // The tree is built from unscaled vertices and kept, so a change of scale or body needs only a
    // new thin scaled wrapper. The wrapper points at meshBvh, which must outlive it.
    if (!r.meshBvh) {
        r.meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(r.meshTriangles.size() / 3), r.meshTriangles.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(r.meshVertices.size()),
            &r.meshVertices[0].x, static_cast<int>(sizeof(Vector3)));
        r.meshBvh = std::make_unique<btBvhTriangleMeshShape>(r.meshData.get(), true, true);
    }
    return std::make_unique<btScaledBvhTriangleMeshShape>(r.meshBvh.get(), toBt(r.scale));
}

btTransform PhysicsWorld::Impl::worldPose(const ColliderRec& r) {
    return pose(r.transform->transformPoint(r.collider->center()), r.transform->rotation());
}

// The collider's pose in the body's rotated frame, in world units because the body's scale is not
// divided out. With an unrotated body at (5, 0, 0) and a collider centre at world (5, 2, 0), the
// origin is (0, 2, 0).
btTransform PhysicsWorld::Impl::localPose(const ColliderRec& r, const BodyRec& b) {
    const Quaternion inv = glm::inverse(b.transform->rotation());
    const Vector3 p = r.transform->transformPoint(r.collider->center());
    return pose(inv * (p - b.transform->position()), inv * r.transform->rotation());
}

// Gives a collider its own collision object: either a static one or a trigger that follows a body.
// Solids on a body have none, as they are part of the body's shape. r.shape must exist, and for a
// trigger r.local must be set.
void PhysicsWorld::Impl::addOwnObject(ColliderRec& r) {
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(r.shape.get());
    int flags = r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Contacts are still found, but they push nothing apart.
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
        // The static object gets a broadphase proxy without joining the world's object list, so
        // loops over that list do not pay for it. removeOwnObject tells the two kinds apart by the
        // array index.
        co->setBroadphaseHandle(broadphase.createProxy(lo, hi, r.shape->getShapeType(), co.get(),
                                                       kAllGroups, kAllGroups, &dispatcher));
    }
    r.own = std::move(co);
}

// Bullet pads its boxes by the same threshold in updateSingleAabb, so the first box matches the
// later ones and a pair lasts as long as its contacts may.
void PhysicsWorld::Impl::paddedAabb(const btCollisionObject& co, btVector3& lo, btVector3& hi) {
    co.getCollisionShape()->getAabb(co.getWorldTransform(), lo, hi);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= pad;
    hi += pad;
}

void PhysicsWorld::Impl::removeOwnObject(ColliderRec& r) {
    btCollisionObject* co = r.own.get();
    // Must come first: removal drops the contact manifolds that show who was touching, and a body
    // resting on this object would otherwise stay asleep in mid-air.
    wakeTouching(co);
    if (co->getWorldArrayIndex() >= 0) {
        world.removeCollisionObject(co);
    } else if (btBroadphaseProxy* proxy = co->getBroadphaseHandle()) {
        // The cached pairs refer to the proxy, so they are cleaned out before it is destroyed.
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
        broadphase.destroyProxy(proxy, &dispatcher);
        co->setBroadphaseHandle(nullptr);
    }
    r.own.reset();
}

void PhysicsWorld::Impl::attach(ColliderRec& r, BodyRec* b) {
    // Set before buildShape, since buildMesh picks a hull or a triangle tree by the body.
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

// Undoes attach for static colliders, triggers and solids alike, and does nothing harmful when the
// collider was not attached. r.shape is kept, since the body's compound still points at it until
// rebuildBody has put a new one in place.
void PhysicsWorld::Impl::detach(ColliderRec& r) {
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

void PhysicsWorld::Impl::reattach(ColliderRec& r) {
    detach(r);
    attach(r, findBody(r));
}

// Wakes the dynamic bodies that share a contact manifold with o. It scans the whole manifold list,
// so the cost grows with all contacts in the world and not just those of o.
void PhysicsWorld::Impl::wakeTouching(const btCollisionObject* o) {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other =
            m->getBody0() == o ? m->getBody1() : (m->getBody1() == o ? m->getBody0() : nullptr);
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate();
    }
}

// Moves a collider whose body and scale are unchanged; updateCollider sends other changes through
// detach and attach.
void PhysicsWorld::Impl::place(ColliderRec& r) {
    if (!r.shape) return;
    if (!r.body) {
        r.own->setWorldTransform(worldPose(r));
        world.updateSingleAabb(r.own.get());
        // Static colliders are only noted here, once each, so that syncTransforms can wake their
        // neighbours in a single pass over the manifolds.
        if (!r.moved) {
            r.moved = true;
            movedStatics.push_back(&r);
        }
        return;
    }
    const btTransform l = localPose(r, *r.body);
    // Usual when the collider moved along with its body: the relative pose is the same and nothing
    // needs updating.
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

// Carries the Rigidbody's settings over to the Bullet body. The solids need their shapes and local
// poses by now, because inertiaOf reads both.
void PhysicsWorld::Impl::configureBody(BodyRec& b) {
    const Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.kinematic = rb.isKinematic();
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        // A mass of 0 makes Bullet set the static flag, so the flags are written after this call
        // to leave the body kinematic only.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        body.setMassProps(rb.mass(), inertiaOf(b, rb.mass()));
        body.setCollisionFlags(flags);
    }
    body.updateInertiaTensor();
    if (!b.kinematic && rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Comes after setMassProps because Bullet turns the acceleration into a force using the
        // mass.
        body.setGravity(toBt(gravity));
    } else {
        // Zero gravity alone is not enough: addRigidBody would give the body the world's gravity
        // again unless this flag is set.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    const RigidbodyConstraints c = rb.constraints();
    // A frozen axis gets factor 0: FreezePositionY alone makes the linear factor (1, 0, 1).
    auto free = [&](RigidbodyConstraints f) { return hasConstraint(c, f) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                   free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                    free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)));
    body.setDamping(dampingFor(rb.drag(), stepSeconds), dampingFor(rb.angularDrag(), stepSeconds));
    body.setSleepingThresholds(0.1f, 0.1f);
    // The body carries one material, that of its first solid, or the default when it has no
    // solids.
    const PhysicsMaterial m =
        b.solids.empty() ? PhysicsMaterial{} : b.solids.front()->collider->material();
    body.setFriction(m.friction);
    body.setRestitution(m.bounciness);
}

float PhysicsWorld::Impl::volumeOf(const btCollisionShape& shape) {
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

// Adds up the inertia of the solids about the body's origin, with the mass shared out by volume:
// volumes 3 and 1 split a mass of 8 into 6 and 2. If the volumes add up to 0, the shares are
// equal.
btVector3 PhysicsWorld::Impl::inertiaOf(const BodyRec& b, float mass) {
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
        // Turns the shape's own inertia from its axes to the body's.
        btMatrix3x3 part = r * diag * r.transpose();
        const btVector3 d = s->local.getOrigin();
        const float dd = d.dot(d);
        // Parallel axis theorem: m = 2 at d = (0, 3, 0) adds 18 about X and Z and nothing about Y.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) part[i][j] += m * ((i == j ? dd : 0.0f) - d[i] * d[j]);
        sum = sum + part;
    }
    // Bullet takes the inertia as a vector, so only the diagonal is passed on.
    return btVector3(sum[0][0], sum[1][1], sum[2][2]);
}

// Takes the body out of the world, gives it a new shape from its current solids and adds it again.
// While b.leaving is set it does nothing, so detaching colliders one by one does not put the body
// back.
void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
    if (b.leaving) return;
    btRigidBody& body = *b.body;
    if (b.inWorld) {
        // Done before the removal, which drops the manifolds this reads.
        wakeTouching(&body);
        world.removeRigidBody(&body);
        b.inWorld = false;
    }
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
        // Renumbered each time, since removing a solid shifts those after it and place() uses the
        // index to find the child.
        b.solids[i]->childIndex = static_cast<int>(i);
        compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
    }
    // A single convex shape exactly at the body's origin is used as it is, sparing the compound
    // layer. place() rebuilds the body when that shape moves off the origin.
    b.direct = b.solids.size() == 1 && b.solids[0]->shape->isConvex() &&
               samePose(b.solids[0]->local, btTransform::getIdentity());
    body.setCollisionShape(b.direct ? b.solids[0]->shape.get() : compound.get());
    // The body already points at its new shape here, so freeing the old compound leaves no
    // dangling pointer behind.
    b.compound = std::move(compound);
    // Must precede addRigidBody, which looks at the static, kinematic and gravity flags to decide
    // how to treat the body.
    configureBody(b);
    world.addRigidBody(&body, kAllGroups, kAllGroups);
    b.inWorld = true;
    if (b.kinematic)
        body.forceActivationState(DISABLE_DEACTIVATION);
    else {
        // Bullet's activate() cannot leave DISABLE_DEACTIVATION, so a body that was kinematic
        // until now has to be forced out of it or it would never sleep.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
}

// Triggers have their own objects, so they are carried along by hand. With boxesLater their boxes
// are left to the coming step's collision detection, which covers them because they are never
// deactivated.
void PhysicsWorld::Impl::placeGhosts(BodyRec& b, bool boxesLater) {
    for (ColliderRec* t : b.triggers) {
        t->own->setWorldTransform(b.body->getWorldTransform() * t->local);
        if (!boxesLater) world.updateSingleAabb(t->own.get());
    }
}

// Marks the current transforms as seen. Called after the physics code has written poses itself, so
// the next sync does not take those writes for moves made by code.
void PhysicsWorld::Impl::refreshVersions(BodyRec& b) {
    b.version = b.transform->version();
    for (ColliderRec* r : b.solids) r->version = r->transform->version();
    for (ColliderRec* r : b.triggers) r->version = r->transform->version();
}

// Applies a teleport first and then a requested move, so the move wins where both are present. The
// versions are refreshed last because the move writes to the transform.
void PhysicsWorld::Impl::updateBody(BodyRec& b, bool boxesLater) {
    btRigidBody& body = *b.body;
    const bool boxNow = b.inWorld && !boxesLater;
    if (b.transform->version() != b.version) {
        // Moved by code: a teleport (a kinematic body gets no velocity from it).
        const btTransform t = pose(worldPositionOf(*b.transform), b.transform->rotation());
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        if (!b.kinematic) body.activate(true);
        if (boxNow) world.updateSingleAabb(&body);
    }
    if (b.movePosition || b.moveRotation) {
        const btTransform& cur = body.getWorldTransform();
        // A request for only a position or only a rotation keeps the other part from the current
        // pose.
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

void PhysicsWorld::Impl::clampSpin(BodyRec& b) {
    const float max = b.rb->maxAngularVelocity();
    const btVector3 w = b.body->getAngularVelocity();
    const float len = w.length();
    // Scales the vector and keeps its axis: with max 7, a spin of (0, 14, 0) is multiplied by 0.5.
    // The len > 0 test guards the division.
    if (len > max && len > 0) b.body->setAngularVelocity(w * (max / len));
}

void PhysicsWorld::Impl::watch(ColliderRec& r) {
    // Indexing creates an empty list for a new transform. The collider goes at the tail, so
    // colliders on one transform stay in the order they were added.
    ColliderRec*& head = watched[r.transform];
    ColliderRec** link = &head;
    while (*link) link = &(*link)->nextOnTransform;
    *link = &r;
    r.nextOnTransform = nullptr;
    ++enabledColliders;
}

void PhysicsWorld::Impl::unwatch(ColliderRec& r) {
    const auto it = watched.find(r.transform);
    if (it == watched.end()) return;
    // link points at the pointer leading to the record, so the head and later entries unlink the
    // same way. The count drops only if r was found, which makes a second call harmless.
    for (ColliderRec** link = &it->second; *link; link = &(*link)->nextOnTransform) {
        if (*link != &r) continue;
        *link = r.nextOnTransform;
        r.nextOnTransform = nullptr;
        --enabledColliders;
        break;
    }
    // An empty entry would keep a Transform pointer as its key after the last collider has gone.
    if (!it->second) watched.erase(it);
}

// Brings the world up to date with moved transforms: first the colliders named by the journal,
// then the bodies, then the neighbours of moved statics. stepFollows lets body updates leave their
// boxes to the step.
void PhysicsWorld::Impl::syncTransforms(bool stepFollows) {
    if (runtime) {
        runtime->drainTransformJournal(journalScratch);
        for (const Transform* t : journalScratch) {
            const auto it = watched.find(t);
            if (it == watched.end()) continue;
            // Poses written by writeBack also move transforms, but refreshVersions has recorded
            // those versions, so the comparison drops them here.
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
                // The index is tested first, because the user pointer is a ColliderRec only on
                // objects marked kColliderObject.
                if (o->getUserIndex() != kColliderObject ||
                    !static_cast<const ColliderRec*>(o->getUserPointer())->moved)
                    continue;
                const btCollisionObject* other = o == m->getBody0() ? m->getBody1() : m->getBody0();
                if (!other->isStaticOrKinematicObject())
                    const_cast<btCollisionObject*>(other)->activate();
            }
        }
        // Cleared only after the pass, which relies on the flags; place() can then list these
        // colliders again.
        for (ColliderRec* r : movedStatics) r->moved = false;
        movedStatics.clear();
    }
}

void PhysicsWorld::Impl::updateCollider(ColliderRec& r) {
    r.version = r.transform->version();
    // A collider on its body's own object stays with it (the body leaving detaches it).
    BodyRec* nb = r.body && r.body->object == r.object ? r.body : findBody(r);
    const Vector3 s = r.transform->lossyScale();
    // The scale is baked into the shape and the body decides how the collider takes part, so a
    // change in either needs a full rebuild. The detach comes first, while r.body still names the
    // old body.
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

// Finds contacts for the poses as they stand. Nothing is solved or integrated, so no body moves,
// and forces gathered so far are dropped instead of carried into a later step.
void PhysicsWorld::Impl::collideOnly(float seconds) {
    for (auto& b : bodies) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        if (body.getActivationState() != ISLAND_SLEEPING) body.saveKinematicState(seconds);
        body.clearForces();
    }
    btDispatcherInfo& info = world.getDispatchInfo();
    info.m_timeStep = seconds;
    info.m_stepCount = 0;
    world.performDiscreteCollisionDetection();
}

// Copies simulated poses to the transforms after a step. A kinematic body is led by its transform,
// so only its velocity is kept; sleeping bodies have not moved and are skipped.
void PhysicsWorld::Impl::writeBack() {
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
        // Needed after setPositionAndRotation, or the next sync would treat this pose as a
        // teleport and wake the body again.
        refreshVersions(b);
        placeGhosts(b);
    }
}

// The factor depends on stepSeconds as well as on drag, so the value set by configureBody is out
// of date once either changes.
void PhysicsWorld::Impl::applyDampingAll() {
    for (auto& b : bodies)
        b->body->setDamping(dampingFor(b->rb->drag(), stepSeconds),
                            dampingFor(b->rb->angularDrag(), stepSeconds));
}

}  // namespace engine
