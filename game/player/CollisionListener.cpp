/*
 * Wraps each physics contact callback in a named event and sends it up from this component. The
 * four callbacks differ just in event name and payload, and all go through propagate().
 */
#include "game/player/CollisionListener.h"

#include "engine/reflect/TypeRegistry.h"
#include "framework/core/Event.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"

namespace {

// TEventData is deduced from a by-value parameter, so a collision reference becomes a copied
// engine::Collision, while &other stays a pointer. Listeners must use the same event type.
template <class TEventData>
void propagate(engine::Component& from, const char* eventName, TEventData data) {
    Telvo::Event<TEventData> e(eventName, std::move(data));
    Telvo::TelvoExtensions::propagateEvent(from, e);
}

}  // namespace

void CollisionListener::onCollisionEnter(const engine::Collision& collision) {
    propagate(*this, Events::ON_COLLISION_ENTER, collision);
}

void CollisionListener::onCollisionExit(const engine::Collision& collision) {
    propagate(*this, Events::ON_COLLISION_EXIT, collision);
}

void CollisionListener::onTriggerEnter(engine::Collider& other) {
    propagate(*this, Events::ON_TRIGGER_ENTER, &other);
}

void CollisionListener::onTriggerExit(engine::Collider& other) {
    propagate(*this, Events::ON_TRIGGER_EXIT, &other);
}

ENGINE_TYPE(CollisionListener, engine::Component)
