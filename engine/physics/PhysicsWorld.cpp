// The physics world's public side: stepping, layers, and the calls of colliders and bodies.
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Components can outlive the world, so their links to it and to its records are cleared here. No
// exit calls are made.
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

// One step: take in moved transforms, drop stale contacts, step, write poses back, then find,
// compare and deliver the contact pairs. Each stage uses the result of the one before, so the
// order matters.
void PhysicsWorld::simulate(float seconds) {
    Impl& w = *impl_;
    // A nested step would change pairs and exits while deliverStep() is walking them.
    if (w.stepping || w.delivering > 0) {
        Log::error("[PhysicsWorld::simulate] the world cannot step from inside a physics call");
        return;
    }
    // Zero, negative and NaN durations do nothing.
    if (!(seconds > 0)) return;
    w.stepping = true;
    // Damping is set up for a given step length, so it is applied again only when that length
    // changes.
    if (seconds != w.stepSeconds) {
        w.stepSeconds = seconds;
        w.applyDampingAll();
    }
    w.syncTransforms(true);
    w.prepareManifolds();
    bool dynamic = false;
    for (auto& b : w.bodies) {
        if (b->kinematic) continue;
        // Saved before the solver changes it; velocityOf() uses it for the impact velocity of
        // enter and stay calls.
        b->stepVelocity = fromBt(b->body->getLinearVelocity());
        dynamic = dynamic || b->inWorld;
    }
    // With 0 as the substep limit Bullet makes one step of exactly the given length and carries no
    // time over. If no dynamic body is in the world, only collisions are found, which triggers and
    // kinematic bodies still need.
    if (dynamic)
        w.world.stepSimulation(seconds, 0, seconds);
    else
        w.collideOnly(seconds);
    w.writeBack();
    w.harvest();
    w.diff();
    // Cleared before delivery so that handlers can sync transforms and run queries; delivering now
    // keeps them from stepping.
    w.stepping = false;
    w.deliverStep();
}

// Does nothing during a step, when the bodies belong to the solver.
void PhysicsWorld::syncTransforms() {
    if (!impl_->stepping) impl_->syncTransforms(false);
}

// With automatic sync off, queries see the poses of the last sync or step.
void PhysicsWorld::beforeQuery() {
    if (autoSyncTransforms_) syncTransforms();
}

void PhysicsWorld::setGravity(const Vector3& g) {
    gravity_ = g;
    Impl& w = *impl_;
    w.gravity = g;
    w.world.setGravity(toBt(g));
    // Bullet's own call passes gravity on only to awake bodies in its world, so each dynamic body
    // that uses gravity is set here and woken; a sleeping one would otherwise go on resting.
    for (auto& b : w.bodies) {
        if (b->kinematic || !b->rb->useGravity()) continue;
        b->body->setGravity(toBt(g));
        b->body->activate();
    }
}

namespace {
// Keeps the layer usable both as an array index and as a shift of a 32-bit mask.
void checkLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::out_of_range("[Physics::ignoreLayerCollision] layers are numbered 0..31");
}
}  // namespace

// Changes both masks so the table stays symmetric: ignoring 3 against 5 clears bit 5 in mask 3 and
// bit 3 in mask 5.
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
    // Kept up to date here because prepareManifolds() and pairAllowed() skip their layer tests
    // while it is true.
    w.dispatcher.layersAllMeet =
        std::all_of(std::begin(w.layerMasks), std::end(w.layerMasks), [](std::uint32_t m) { return m == ~0u; });
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    checkLayer(a);
    checkLayer(b);
    // One mask is enough to look at, since both are always changed together.
    return !(impl_->layerMasks[a] & (1u << b));
}

std::uint32_t PhysicsWorld::layerCollisionMask(int layer) const {
    checkLayer(layer);
    return impl_->layerMasks[layer];
}

int PhysicsWorld::colliderCount() const { return impl_->enabledColliders; }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
// Leaves out pairs that have ended but wait to be erased at the end of a delivery.
int PhysicsWorld::pairCount() const {
    return static_cast<int>(
        std::count_if(impl_->pairs.begin(), impl_->pairs.end(), [](const PairRec& p) { return !p.gone; }));
}

// --- colliders ---

void PhysicsWorld::colliderEnabled(Collider& c) {
    Impl& w = *impl_;
    // The record is made on first use and stays through disabling until colliderDestroyed(), so
    // serial, and with it the order of pairs and results, is stable.
    if (!c.rec_) {
        auto r = std::make_unique<ColliderRec>();
        r->collider = &c;
        r->transform = &c.transform();
        r->object = &c.sceneObject();
        r->serial = w.nextSerial++;
        // slot is the record's own index in the list, which lets it be removed later without a
        // search.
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

// Keeps the record and its pairs. The next step no longer finds those pairs, so diff() turns them
// into exits.
void PhysicsWorld::colliderDisabled(Collider& c) {
    Impl& w = *impl_;
    ColliderRec* r = c.rec_;
    if (!r || !r->enabled) return;
    w.detach(*r);
    r->enabled = false;
    w.unwatch(*r);
}

// Ends the collider's pairs, with or without exit calls, unlinks the component and retires the
// record. Calling it without a record does nothing.
void PhysicsWorld::colliderDestroyed(Collider& c, bool deliverExits) {
    Impl& w = *impl_;
    ColliderRec* r = c.rec_;
    if (!r) return;
    colliderDisabled(c);
    // Comes before the links are cleared, because the handlers still receive this collider.
    if (deliverExits) w.endPairsOf(*r);
    // Marks whatever is left, which is every pair of the collider when no exits are wanted.
    for (PairRec& p : w.pairs)
        if (p.lo == r || p.hi == r) {
            p.gone = true;
            w.pairsEnded = true;
        }
    for (PairRec& p : w.exits)
        if (p.lo == r || p.hi == r) p.gone = true;
    // Stops calls about this collider in a delivery that is already under way.
    r->dead = true;
    c.rec_ = nullptr;
    c.world_ = nullptr;
    const auto slot = static_cast<size_t>(r->slot);
    std::unique_ptr<ColliderRec> owned = std::move(w.colliders[slot]);
    // The last record fills the gap and takes over its slot: removing 1 of 0..3 moves record 3 to
    // 1. When the removed one is itself last, there is nothing to move.
    if (slot + 1 != w.colliders.size()) {
        w.colliders[slot] = std::move(w.colliders.back());
        w.colliders[slot]->slot = static_cast<int>(slot);
    }
    w.colliders.pop_back();
    // Pairs and running deliveries may still point at the record, so it is only freed by
    // finishDelivery(): now if no delivery is running, otherwise when the outermost step delivery
    // ends.
    w.deadColliders.push_back(std::move(owned));
    if (w.delivering == 0) w.finishDelivery();
}

void PhysicsWorld::colliderChanged(Collider& c) {
    Impl& w = *impl_;
    ColliderRec* r = c.rec_;
    if (!r) return;
    // Noted for disabled colliders too, since the change would otherwise be lost by the time they
    // are enabled.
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
    // The body starts with an empty compound and no inertia; rebuildBody() below runs once the
    // record is filled in, linked and stored.
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.compound.get(), btVector3(0, 0, 0));
    b.body = std::make_unique<btRigidBody>(info);
    // Queries read the index to tell body objects from collider objects, and cast the pointer
    // accordingly.
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    const btTransform t = pose(b.transform->position(), b.transform->rotation());
    b.body->setWorldTransform(t);
    // Without this the interpolation pose would stay at the identity Bullet starts with.
    b.body->setInterpolationWorldTransform(t);
    b.version = b.transform->version();
    rb.body_ = &b;
    rb.world_ = this;
    w.bodies.push_back(std::move(owned));
    w.rebuildBody(b);
    // Hands over the velocity gathered while the body was not simulated: an impulse of 10 on mass
    // 2 arrives as 5. The stored values are then zeroed, so they cannot be handed over twice.
    if (!b.kinematic) {
        b.body->setLinearVelocity(toBt(rb.velocity_));
        b.body->setAngularVelocity(toBt(rb.angularVelocity_));
        w.clampSpin(b);
    }
    rb.velocity_ = Vector3(0);
    rb.angularVelocity_ = Vector3(0);
    // Colliders already in the world below this object now move with it.
    for (Collider* c : rb.getComponentsInChildren<Collider>()) {
        // Only colliders whose body really changes are attached again; those below a nearer body
        // keep theirs.
        ColliderRec* r = c->rec_;
        if (r && r->enabled && w.findBody(*r) != r->body) w.reattach(*r);
    }
}

void PhysicsWorld::bodyDisabled(Rigidbody& rb) {
    Impl& w = *impl_;
    BodyRec* b = rb.body_;
    if (!b) return;
    // Unlinked and marked as leaving first, so that the colliders look for their next body in the
    // right state further down.
    rb.body_ = nullptr;
    b->leaving = true;
    if (b->inWorld) {
        // Must come before the removal, which drops the contacts that tell who is touching;
        // sleeping neighbours would otherwise hang in place without their support.
        w.wakeTouching(b->body.get());
        w.world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    // Bullet does not own the shape, so its pointer is cleared before the compound is freed.
    b->body->setCollisionShape(nullptr);
    b->compound.reset();
    b->direct = false;
    // A copy, because detaching and attaching change the lists of the body.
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
    // Handlers in progress may still reach the body through a collider, so during a delivery the
    // record waits for finishDelivery().
    w.deadBodies.push_back(std::move(owned));
    if (w.delivering == 0) w.deadBodies.clear();
}

// After an earlier disable the body link is already null and this does nothing.
void PhysicsWorld::bodyDestroyed(Rigidbody& rb) { bodyDisabled(rb); }

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    Impl& w = *impl_;
    BodyRec* b = rb.body_;
    if (!b) return;
    if (b->kinematic != rb.isKinematic()) {
        // Mesh colliders change between triangle mesh and convex hull with the body's kind.
        b->kinematic = rb.isKinematic();
        // A copy, because attaching a collider again changes the body's list while it is being
        // walked.
        const std::vector<ColliderRec*> solids = b->solids;
        for (ColliderRec* r : solids)
            if (r->collider->shape().kind == ColliderShape::Kind::Mesh) w.reattach(*r);
        w.rebuildBody(*b);
        return;
    }
    // Other changes, such as mass, need no new shapes; the body is woken so that they take effect.
    w.configureBody(*b);
    b->body->activate(true);
}

// Without a simulated body this reads the velocity stored on the component, which bodyEnabled()
// hands over later.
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
    // Setting the velocity of a kinematic body is ignored.
    if (b->kinematic) return;
    btRigidBody& body = *b->body;
    if (angular) {
        // The factor removes locked axes: (1, 2, 3) with factor (1, 0, 1) becomes (1, 0, 3).
        body.setAngularVelocity(toBt(v) * body.getAngularFactor());
        impl_->clampSpin(*b);
    } else {
        body.setLinearVelocity(toBt(v) * body.getLinearFactor());
    }
    body.activate(true);
}

// Reads the pose straight from Bullet, and falls back to the scene transform when the body is not
// simulated.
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

// Only records the targets. Position and rotation are independent, and a later call replaces an
// earlier target not yet used; without a simulated body the request is dropped.
void PhysicsWorld::moveBody(Rigidbody& rb, const std::optional<Vector3>& position,
                            const std::optional<Quaternion>& rotation) {
    BodyRec* b = rb.body_;
    if (!b) return;
    if (position) b->movePosition = position;
    if (rotation) b->moveRotation = glm::normalize(*rotation);
}

// Forces and torques are gathered by Bullet for the next step, while impulses and velocity changes
// act at once. Kinematic bodies ignore all of them.
void PhysicsWorld::applyForce(Rigidbody& rb, const Vector3& v, const Vector3* worldPoint, ForceMode mode,
                              bool torque) {
    if (rb.isKinematic()) return;
    BodyRec* b = rb.body_;
    if (!b) {
        // Not simulated: only the instant kinds leave a trace, in the velocity handed over later.
        if (torque) {
            // An impulse torque leaves no trace here, as it would need the inertia to become a
            // velocity.
            if (mode == ForceMode::VelocityChange) rb.angularVelocity_ += v;
        } else if (mode == ForceMode::Impulse) {
            rb.velocity_ += v / rb.mass();
        } else if (mode == ForceMode::VelocityChange) {
            rb.velocity_ += v;
        }
        return;
    }
    btRigidBody& body = *b->body;
    // Woken first, since a sleeping body is not moved by what is applied to it.
    body.activate(true);
    const btVector3 f = toBt(v);
    if (!torque) {
        // Bullet expects the point relative to the centre of mass, not in world coordinates.
        const btVector3 rel =
            worldPoint ? toBt(*worldPoint) - body.getCenterOfMassPosition() : btVector3(0, 0, 0);
        switch (mode) {
            case ForceMode::Force:
            case ForceMode::Acceleration: {
                // Bullet divides by mass, so an acceleration is multiplied by it first: 10 on mass
                // 2 becomes a force of 20.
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
                // An impulse uses the world-space inertia immediately, so it is brought up to date
                // with the current rotation first.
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
                // In the body's own axes the inertia is one number per axis, so a plain product
                // does: acceleration 3 about an axis of inertia 2 gives torque 6, which is then
                // turned back to world space.
                const btVector3 local = basis.transpose() * f;
                body.applyTorque(basis * (local * body.getLocalInertia()));
                break;
            }
            case ForceMode::Impulse:
                body.updateInertiaTensor();
                body.applyTorqueImpulse(f);
                break;
            case ForceMode::VelocityChange:
                // Adds to the spin directly, without inertia; locked axes stay unchanged through
                // the factor.
                body.setAngularVelocity(body.getAngularVelocity() + f * body.getAngularFactor());
                break;
        }
    }
    // Impulses and velocity changes may have pushed the spin past its limit.
    impl_->clampSpin(*b);
}

// A body that is not simulated counts as sleeping.
bool PhysicsWorld::bodySleeping(const Rigidbody& rb) const {
    const BodyRec* b = rb.body_;
    return !b || b->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::setBodySleeping(Rigidbody& rb, bool sleeping) {
    BodyRec* b = rb.body_;
    if (!b || b->kinematic) return;
    if (sleeping) {
        // Velocities are cleared so that the body does not resume its old motion when it wakes.
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        // The forced form takes effect even where Bullet's normal setter would refuse, as with
        // deactivation disabled.
        b->body->forceActivationState(ISLAND_SLEEPING);
    } else {
        b->body->activate(true);
    }
}

}  // namespace engine
