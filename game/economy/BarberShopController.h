#pragma once
// A barber shop (its collider is a trigger). While the vehicle stands inside, one block is taken
// off its stack every timerBetweenDecrease seconds and thrown to the shop; every thrown block that
// lands in the trigger is consumed and pays sellPrice through "UPDATE_COIN", its coins seen flying
// from there to the HUD's counter (UIManager::CoinsFrom).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineSlots.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class ParticleSystem;
class Collider;
}  // namespace engine

class StackController;

class BarberShopController : public engine::Component {
public:
    // A consumed block is removed this long after it lands.
    static constexpr float kBlockRemoveDelay = 2.0f;
    // The coin effect stops this long after the last block.
    static constexpr float kWindDown = 1.0f;

    float timerBetweenDecrease = 1.0f;    // seconds between two blocks
    engine::Ref<StackController> controller;  // the stack of the vehicle that entered last
    std::int32_t sellPrice = 1;           // coins per block consumed
    bool unstack = false;                 // the vehicle is inside and selling goes on
    engine::Ref<engine::ParticleSystem> moneyParticle;

    // Starts selling to the stack found last, as the vehicle's arrival does.
    void SellHair();

    void awake() override;
    // Fits the trigger zone and the walls to the shop as drawn.
    void start() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<BarberShopController>& t);

private:
    engine::Routine sell();

    engine::RoutineSlots slots_;
};
