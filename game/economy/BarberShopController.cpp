/*
 * Turns a visiting vehicle's blocks into coins in two separate steps. Its arrival starts a routine
 * that takes blocks off the stack, while payment waits until a thrown block enters the trigger.
 * Both arrivals come through onTriggerEnter, told apart by tag. Leaving only clears unstack, which
 * the routine reads after its waits.
 */
#include "game/economy/BarberShopController.h"

#include "game/economy/TriggerZone.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/Tags.h"
#include "game/harvest/StackController.h"
#include "game/ui/PointSellBuilding.h"
#include "game/ui/UIManager.h"

void BarberShopController::awake() { PointSellBuilding::addSellBuilding(*this); }

void BarberShopController::start() { TriggerZone::fit(*this); }

void BarberShopController::onDestroy() { PointSellBuilding::removeSellBuilding(*this); }

void BarberShopController::SellHair() {
    // Set before the routine starts, since its first check would otherwise find nothing to sell
    // and go straight to the wind-down.
    unstack = true;
    // Back inside while the last visit's routine still runs: that one goes on selling, at its pace.
    slots_.start(*this, "sell", sell());
}

void BarberShopController::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.sceneObject();
    if (o.compareTag(Tags::PLAYER)) {
        controller.reset(o.getComponentInChildren<StackController>());
        SellHair();
    }
    if (o.compareTag(Tags::DROPED_HAIR)) {
        // Hidden at once but destroyed later; the block pays even if the vehicle has already left.
        o.setActive(false);
        engine::destroy(&o, kBlockRemoveDelay);
        // The coins are seen flying from where the block landed to the counter.
        if (UIManager* ui = UIManager::instance()) ui->CoinsFrom(o.transform().position(), sellPrice);
        Telvo::Event<std::int32_t> e(Events::UPDATE_COIN, sellPrice);
        Telvo::TelvoExtensions::dispatchEvent(*this, e);
    }
}

void BarberShopController::onTriggerExit(engine::Collider& other) {
    if (other.sceneObject().compareTag(Tags::PLAYER)) unstack = false;
}

engine::Routine BarberShopController::sell() {
    auto selling = [this] {
        // Read afresh at every check, because the stack can empty or go away during a wait.
        const StackController* stack = controller.get();
        return unstack && stack && !stack->stackedHair.empty();
    };
    for (;;) {
        while (selling()) {
            controller->UnStackHair(transform());
            if (engine::ParticleSystem* p = moneyParticle.get()) p->play();
            co_await engine::seconds(timerBetweenDecrease);
        }
        // A vehicle back inside during the wind-down joins this routine: selling resumes here.
        co_await engine::seconds(kWindDown);
        // With both delays at 1 s, a last block taken at 0 s ends the inner loop at 1 s and the
        // effect at 2 s; a return at 1.5 s sells again at 2 s.
        if (!selling()) break;
    }
    if (engine::ParticleSystem* p = moneyParticle.get()) p->stop();
}

void BarberShopController::reflect(engine::TypeBuilder<BarberShopController>& t) {
    t.field("timerBetweenDecrease", &BarberShopController::timerBetweenDecrease)
        .field("controller", &BarberShopController::controller)
        .field("sellPrice", &BarberShopController::sellPrice)
        .field("unstack", &BarberShopController::unstack)
        .field("moneyParticle", &BarberShopController::moneyParticle);
}

ENGINE_TYPE(BarberShopController, engine::Component)
