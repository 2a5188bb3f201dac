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

void BarberShopController::awake() { PointSellBuilding::addSellBuilding(*this); }

void BarberShopController::start() { TriggerZone::fit(*this); }

void BarberShopController::onDestroy() { PointSellBuilding::removeSellBuilding(*this); }

void BarberShopController::SellHair() {
    unstack = true;
    startRoutine(sell());
}

void BarberShopController::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.sceneObject();
    if (o.compareTag(Tags::PLAYER)) {
        controller.reset(o.getComponentInChildren<StackController>());
        SellHair();
    }
    if (o.compareTag(Tags::DROPED_HAIR)) {
        o.setActive(false);
        engine::destroy(&o, kBlockRemoveDelay);
        Telvo::Event<std::int32_t> e(Events::UPDATE_COIN, sellPrice);
        Telvo::TelvoExtensions::dispatchEvent(*this, e);
    }
}

void BarberShopController::onTriggerExit(engine::Collider& other) {
    if (other.sceneObject().compareTag(Tags::PLAYER)) unstack = false;
}

engine::Routine BarberShopController::sell() {
    for (;;) {
        StackController* stack = controller.get();
        if (!unstack || !stack || stack->stackedHair.empty()) break;
        stack->UnStackHair(transform());
        if (engine::ParticleSystem* p = moneyParticle.get()) p->play();
        co_await engine::seconds(timerBetweenDecrease);
    }
    co_await engine::seconds(kWindDown);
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
