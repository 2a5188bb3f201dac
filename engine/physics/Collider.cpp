/*
 * Passes a collider's life cycle and edits on to the physics world. Enabling looks the world up
 * through the current runtime; later calls go through `world_` and do nothing while it is null, so
 * setters used before registration just store their value.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

Collider::Collider() = default;

// The derived part is already gone here, so shape() and computeBounds() can no longer be called;
// the flag is false, unlike in onDestroy.
Collider::~Collider() {
    // Normally gone by now (onDestroy); this covers colliders freed without the runtime's calls.
    if (world_) world_->colliderDestroyed(*this, false);
}

void Collider::setIsTrigger(bool trigger) {
    // Setting an equal value returns early, so the world is not notified for nothing.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(const Vector3& center) {
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

void Collider::setMaterial(const PhysicsMaterial& material) {
    if (material == material_) return;
    material_ = material;
    shapeChanged();
}

Bounds Collider::bounds() const {
    if (!isActiveAndEnabled()) return Bounds();
    return computeBounds();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!ownerOrNull()) return nullptr;
    if (rec_) return physics_detail::attachedBodyOf(*rec_);
    // Without a record, walks up from the collider's own object; the nearest Rigidbody wins.
    for (const SceneObject* o = &sceneObject(); o; o = o->parent())
        if (Rigidbody* rb = o->getComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::onEnable() { Runtime::current().module<PhysicsWorld>().colliderEnabled(*this); }

void Collider::onDisable() {
    if (world_) world_->colliderDisabled(*this);
}

void Collider::onDestroy() {
    if (world_) world_->colliderDestroyed(*this, true);
}

void Collider::shapeChanged() {
    if (world_) world_->colliderChanged(*this);
}

void Collider::reflect(TypeBuilder<Collider>& t) {
    // Writes go through the setters, so a reflected change reaches the world too.
    t.property<bool>(
         "isTrigger", [](const Collider& c) { return c.isTrigger(); },
         [](Collider& c, const bool& v) { c.setIsTrigger(v); })
        .property<Vector3>(
            "center", [](const Collider& c) { return c.center(); },
            [](Collider& c, const Vector3& v) { c.setCenter(v); })
        .property<PhysicsMaterial>(
            "material", [](const Collider& c) { return c.material(); },
            [](Collider& c, const PhysicsMaterial& m) { c.setMaterial(m); });
}

ENGINE_TYPE(Collider, Component)

}  // namespace engine
