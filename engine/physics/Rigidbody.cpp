/*
 * Keeps a body's settings and routes its motion either to the physics world or to local fields,
 * depending on whether world_ is set. With a world, velocity, pose, forces and sleep state are
 * read from and written to it; without one, velocities live in the object and the pose comes from
 * the transform. Setters store their value first and then notify the world through changed(), so
 * the world can read the new value from the body. onEnable hands the body to the current runtime's
 * PhysicsWorld, and the disable and destroy hooks report back to world_.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/TypeRegistry.h"

#include <cmath>

namespace engine {

// Construction and destruction both count up, so destroying one body and making another moves the
// counter by 2 instead of cancelling out, and a cached hierarchy lookup can't mistake the new
// state for the old.
Rigidbody::Rigidbody() { ++s_lifetimes_; }

Rigidbody::~Rigidbody() {
    ++s_lifetimes_;
    if (world_) world_->bodyDestroyed(*this);
}

void Rigidbody::changed() {
    if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setMass(float kg) {
    // Written as a negated comparison so that NaN, for which kg > 0 is false, is refused too;
    // isfinite then catches infinity.
    if (!(kg > 0) || !std::isfinite(kg)) {
        Log::errorFormat("[Rigidbody::setMass] the mass of '{0}' must be a positive number, not {1}",
                         ownerOrNull() ? sceneObject().name() : std::string("?"), kg);
        return;
    }
    if (kg == mass_) return;
    mass_ = kg;
    changed();
}

void Rigidbody::setDrag(float drag) {
    // Negative drag becomes 0, and so does NaN, because std::max returns its first argument when
    // the comparison is false.
    drag_ = std::max(0.0f, drag);
    changed();
}

void Rigidbody::setAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    changed();
}

void Rigidbody::setUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    changed();
}

void Rigidbody::setIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    changed();
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    if (c == constraints_) return;
    constraints_ = c;
    changed();
}

void Rigidbody::setMaxAngularVelocity(float radiansPerSecond) {
    maxAngularVelocity_ = std::max(0.0f, radiansPerSecond);
    // Sends the current spin through the world again so that the new limit applies to it now, not
    // only at the next change.
    if (world_) setAngularVelocity(angularVelocity());
}

// The last argument of bodyVelocity and setBodyVelocity picks the kind: false for linear, true for
// angular.
Vector3 Rigidbody::velocity() const { return world_ ? world_->bodyVelocity(*this, false) : velocity_; }
void Rigidbody::setVelocity(const Vector3& v) {
    if (world_)
        world_->setBodyVelocity(*this, v, false);
    else
        velocity_ = v;
}
Vector3 Rigidbody::angularVelocity() const {
    return world_ ? world_->bodyVelocity(*this, true) : angularVelocity_;
}
void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (world_)
        world_->setBodyVelocity(*this, w, true);
    else
        angularVelocity_ = w;
}

Vector3 Rigidbody::position() const {
    if (!world_) return transform().position();
    Vector3 p;
    Quaternion q;
    world_->bodyPose(*this, p, q);
    return p;
}

Quaternion Rigidbody::rotation() const {
    if (!world_) return transform().rotation();
    Vector3 p;
    Quaternion q;
    world_->bodyPose(*this, p, q);
    return q;
}

void Rigidbody::movePosition(const Vector3& position) {
    // nullopt marks the half of the pose that this call leaves alone. Without a world the request
    // is dropped and the transform stays put.
    if (world_) world_->moveBody(*this, position, std::nullopt);
}

void Rigidbody::moveRotation(const Quaternion& rotation) {
    if (world_) world_->moveBody(*this, std::nullopt, rotation);
}

void Rigidbody::addForce(const Vector3& force, ForceMode mode) {
    // Without a world only the instant modes count: an impulse of 10 on a mass of 2 adds 5 m/s to
    // the stored velocity. Force and Acceleration need a step to act over, so they are dropped.
    if (world_)
        world_->applyForce(*this, force, nullptr, mode, false);
    else if (!isKinematic_ && mode == ForceMode::Impulse)
        velocity_ += force / mass_;
    else if (!isKinematic_ && mode == ForceMode::VelocityChange)
        velocity_ += force;
}

void Rigidbody::addTorque(const Vector3& torque, ForceMode mode) {
    if (world_)
        world_->applyForce(*this, torque, nullptr, mode, true);
    else if (!isKinematic_ && mode == ForceMode::VelocityChange)
        angularVelocity_ += torque;
}

void Rigidbody::addForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (world_)
        world_->applyForce(*this, force, &worldPoint, mode, false);
    else
        addForce(force, mode);
}

// A body that is not simulated counts as sleeping.
bool Rigidbody::isSleeping() const { return !world_ || world_->bodySleeping(*this); }
void Rigidbody::wakeUp() {
    if (world_) world_->setBodySleeping(*this, false);
}
void Rigidbody::sleep() {
    if (world_) world_->setBodySleeping(*this, true);
}

void Rigidbody::onEnable() { Runtime::current().module<PhysicsWorld>().bodyEnabled(*this); }

void Rigidbody::onDisable() {
    if (world_) world_->bodyDisabled(*this);
}

void Rigidbody::onDestroy() {
    if (world_) world_->bodyDestroyed(*this);
}

// Writes go through the setters, so reflected values meet the same rules as code: a mass of -1 is
// refused and the old one kept, while a drag of -1 is stored as 0.
void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.property<float>(
         "mass", [](const Rigidbody& r) { return r.mass(); },
         [](Rigidbody& r, const float& v) { r.setMass(v); })
        .property<float>(
            "drag", [](const Rigidbody& r) { return r.drag(); },
            [](Rigidbody& r, const float& v) { r.setDrag(v); })
        .property<float>(
            "angularDrag", [](const Rigidbody& r) { return r.angularDrag(); },
            [](Rigidbody& r, const float& v) { r.setAngularDrag(v); })
        .property<bool>(
            "useGravity", [](const Rigidbody& r) { return r.useGravity(); },
            [](Rigidbody& r, const bool& v) { r.setUseGravity(v); })
        .property<bool>(
            "isKinematic", [](const Rigidbody& r) { return r.isKinematic(); },
            [](Rigidbody& r, const bool& v) { r.setIsKinematic(v); })
        .property<RigidbodyConstraints>(
            "constraints", [](const Rigidbody& r) { return r.constraints(); },
            [](Rigidbody& r, const RigidbodyConstraints& v) { r.setConstraints(v); })
        .property<float>(
            "maxAngularVelocity", [](const Rigidbody& r) { return r.maxAngularVelocity(); },
            [](Rigidbody& r, const float& v) { r.setMaxAngularVelocity(v); });
}

ENGINE_TYPE(Rigidbody, Component)

}  // namespace engine
