#pragma once
// The coin balance (one per level scene). Every change arrives as "UPDATE_COIN" with a signed
// amount; the balance is stored under "COIN_DATA" at once (it reaches the disk with the frame's
// commit, see SaveCoordinator), published to GameManager::currentCoin and shown by UIManager.
// Changes are not clamped, whoever pays tests the balance first, but they saturate at the 32-bit
// edges; a saved balance below zero is read as 0.

#include "engine/core/Component.h"
#include "framework/core/Event.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class Object;
}  // namespace engine

class CoinUpdate : public engine::Component {
public:
    static constexpr const char* kCoinKey = "COIN_DATA";
    static constexpr std::int32_t kGiveMoneyBalance = 500000;

    std::int32_t coin = 0;   // the balance; its authored value starts a new installation
    bool giveMoney = false;  // development setting: start every launch with kGiveMoneyBalance

    void onEnable() override;
    void onDisable() override;
    void start() override;

    void UpdateCoin(engine::Object* sender, Telvo::Event<std::int32_t>& e);

    static void reflect(engine::TypeBuilder<CoinUpdate>& t);

private:
    void publish();
};
