/*
 * Reacts to a hair piece's contacts by layer: ground starts a timed routine that makes the piece
 * collectable, and water destroys its object.
 */
#include "game/harvest/GroundTouchCheck.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/flow/LayerMasks.h"

void GroundTouchCheck::onCollisionEnter(const engine::Collision& collision) {
    // Without an object there is no layer to test.
    if (!collision.sceneObject) return;
    const int layer = collision.sceneObject->layer();
    // Bouncing on the ground while settling does not start a second wait.
    if (layer == LayerMasks::GROUND && !isTouchedGround) slots_.start(*this, "settle", settle());
    if (layer == LayerMasks::WATER) engine::destroy(sceneObject());
}

engine::Routine GroundTouchCheck::settle() {
    co_await engine::seconds(kSettleSeconds);
    // Once set, this also stops later ground contacts from starting the routine again.
    isTouchedGround = true;
}

void GroundTouchCheck::reflect(engine::TypeBuilder<GroundTouchCheck>& t) {
    t.field("isTouchedGround", &GroundTouchCheck::isTouchedGround)
        .field("parentID", &GroundTouchCheck::parentID);
}

ENGINE_TYPE(GroundTouchCheck, engine::Component)
