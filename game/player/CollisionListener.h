#pragma once
// Relays the contacts of its object's colliders as events that travel upward from its object
// (its own listeners, then its parents'), so that an object can react to contacts of its
// children without a component of its own on them:
//
//   Events::ON_COLLISION_ENTER, Events::ON_COLLISION_EXIT   Event<engine::Collision>  (a copy of the record)
//   Events::ON_TRIGGER_ENTER, Events::ON_TRIGGER_EXIT       Event<engine::Collider*>  (the other collider)
//
// The pointers inside the payloads are valid during the delivery only; keep Refs for later.

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

class CollisionListener : public engine::Component {
public:
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};
