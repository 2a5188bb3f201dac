/*
 * Offers settled hair pieces to the listeners of Events::STACK_HAIR and keeps no record of earlier
 * offers; StackController::StackHair ignores a piece it has already taken.
 */
#include "game/harvest/CollectHair.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/harvest/GroundTouchCheck.h"

void CollectHair::onTriggerStay(engine::Collider& other) {
    engine::SceneObject& piece = other.sceneObject();
    GroundTouchCheck* touch = piece.getComponent<GroundTouchCheck>();
    // Stored before the test, so the field becomes null when the collider's object has no
    // GroundTouchCheck.
    groundTouch.reset(touch);
    if (!touch || !touch->isTouchedGround) return;
    Telvo::Event<engine::SceneObject*> e(Events::STACK_HAIR, &piece);
    Telvo::TelvoExtensions::dispatchEvent(*this, e);
}

void CollectHair::reflect(engine::TypeBuilder<CollectHair>& t) {
    t.field("groundTouch", &CollectHair::groundTouch);
}

ENGINE_TYPE(CollectHair, engine::Component)
