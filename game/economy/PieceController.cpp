/*
 * Finds the closed piece in front of a pay point and moves coins into its price while the player's
 * collider is inside the trigger. start() links the pay point to the piece's BodyPartInfo, which
 * holds the price. The trigger callbacks set and clear one flag, and the pay() routine reads it
 * before each coin. Coins leave the balance through an UPDATE_COIN event, and a finished price
 * leads to OPEN_PIECE, which PieceManager handles.
 */
#include "game/economy/PieceController.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "framework/core/TelvoExtensions.h"
#include "game/economy/BodyPartInfo.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/flow/LayerMasks.h"
#include "game/flow/Tags.h"

#include <cstdint>

void PieceController::start() {
    if (transform().childCount() > 0)
        signText.reset(transform().getChild(0)->sceneObject().getComponentInChildren<engine::WorldText>());

    // For an unrotated pay point at the origin the ray starts at (0,20,20) and points straight
    // down, ending at y -480.
    const engine::Vector3 origin = transform().position() + (transform().forward() + transform().up()) * kProbeOffset;
    engine::RaycastHit hit;
    if (engine::Physics::raycast(origin, engine::Vector3{0, -1, 0}, kProbeLength, LayerMasks::TERRAIN, hit) &&
        hit.collider) {
        piece.reset(&hit.collider->sceneObject());
        bodyPart.reset(piece->getComponent<BodyPartInfo>());
    }
    BodyPartInfo* part = bodyPart.get();
    if (!part) {
        // Nothing to pay for: the pay point stays shut (its collider off) rather than taking coins.
        engine::Log::warning("[PieceController::start] pay point '" + sceneObject().name() +
                             "' finds no piece with a BodyPartInfo below it; place it in front of a piece.");
        return;
    }
    // Added before SynchronizeCosts() so that the call already finds this pay point in the list.
    part->pieceControllers.emplace_back(this);
    if (engine::Collider* c = getComponent<engine::Collider>()) c->setEnabled(true);
    part->SynchronizeCosts();
    // A paid piece needs no pay point. If it is not open yet, PieceManager::openPaidPieces() opens
    // it.
    if (part->cost <= 0) engine::destroy(&sceneObject());
}

void PieceController::onTriggerEnter(engine::Collider& other) {
    if (!other.sceneObject().compareTag(Tags::PLAYER) || pieceOpened || !bodyPart) return;
    decreasePieceCost = true;
    // Left and back within one frame's fixed steps: the running routine goes on, one coin a frame.
    slots_.start(*this, "pay", pay());
}

void PieceController::onTriggerExit(engine::Collider& other) {
    if (other.sceneObject().compareTag(Tags::PLAYER)) decreasePieceCost = false;
}

engine::Routine PieceController::pay() {
    decreasePieceCost = true;
    for (;;) {
        BodyPartInfo* part = bodyPart.get();
        const GameManager* gm = GameManager::instance();
        // The balance read here is the copy CoinUpdate publishes. With 3 coins and a price of 5,
        // three coins go in, the balance reaches 0 and the loop ends with a price of 2.
        if (!part || !decreasePieceCost || part->cost <= 0 || !gm || gm->currentCoin <= 0) break;
        part->cost -= 1;
        part->SynchronizeCosts();
        Telvo::Event<std::int32_t> e(Events::UPDATE_COIN, -1);
        Telvo::TelvoExtensions::dispatchEvent(*this, e);
        co_await engine::endOfFrame();
    }
    BodyPartInfo* part = bodyPart.get();
    // The price decides, not the flag: a vehicle that leaves right after the last coin still gets
    // its piece.
    if (!part || part->cost > 0) co_return;  // left, or out of coins: the partial payment is stored

    if (transform().childCount() > 1) transform().getChild(1)->sceneObject().setActive(false);
    decreasePieceCost = false;
    // Set before the wait, so entering the trigger again meanwhile does not start a second
    // payment.
    pieceOpened = true;
    if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(false);
    co_await engine::seconds(0.5f);
    engine::SceneObject* opened = piece.get();
    Telvo::Event<engine::SceneObject*> e(Events::OPEN_PIECE, opened);
    if (opened) Telvo::TelvoExtensions::dispatchEvent(*this, e);
    engine::destroy(&sceneObject(), 1.0f);
}

void PieceController::reflect(engine::TypeBuilder<PieceController>& t) {
    t.field("pieceCost", &PieceController::pieceCost)
        .field("piece", &PieceController::piece)
        .field("decreasePieceCost", &PieceController::decreasePieceCost)
        .field("pieceOpened", &PieceController::pieceOpened)
        .field("signText", &PieceController::signText)
        .field("bodyPart", &PieceController::bodyPart);
}

ENGINE_TYPE(PieceController, engine::Component)
