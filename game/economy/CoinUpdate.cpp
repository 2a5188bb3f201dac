/*
 * Keeps the coin balance the same in the component's own field, the preference store and the
 * objects that read or show it. start() settles the balance once, from the store or from the
 * authored value. After that each event adds its amount, records the change, stores the result and
 * publishes it.
 */
#include "game/economy/CoinUpdate.h"

#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/TelvoExtensions.h"
#include "game/economy/CoinLedger.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadedValues.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cstdint>

void CoinUpdate::onEnable() { Telvo::TelvoExtensions::addListener(*this, Events::UPDATE_COIN, &CoinUpdate::UpdateCoin); }

void CoinUpdate::onDisable() {
    Telvo::TelvoExtensions::removeListener(*this, Events::UPDATE_COIN, &CoinUpdate::UpdateCoin);
}

void CoinUpdate::start() {
    if (engine::Prefs::hasKey(kCoinKey)) {
        // Nothing pays below zero: a negative saved balance is not one the game made.
        const std::int32_t saved = engine::Prefs::getInt(kCoinKey);
        coin = LoadedValues::clamp(saved, 0, INT32_MAX, LoadedValues::prefsFile(), kCoinKey);
        if (coin != saved) engine::Prefs::setInt(kCoinKey, coin);
    } else
        engine::Prefs::setInt(kCoinKey, coin);
    // Comes after the load, so the fixed amount replaces the saved balance in the store too.
    if (giveMoney) {
        coin = kGiveMoneyBalance;
        engine::Prefs::setInt(kCoinKey, coin);
    }
    publish();
}

void CoinUpdate::UpdateCoin(engine::Object*, Telvo::Event<std::int32_t>& e) {
    // Saturating: a balance at the edge of the range stays there rather than wrapping around.
    const std::int32_t before = coin;
    coin = LoadedValues::add(coin, e.data());
    // The ledger gets the change that took effect, not the amount asked for: at INT32_MAX - 2, an
    // event of +5 records 2.
    if (engine::Runtime* rt = engine::Runtime::currentOrNull()) rt->module<CoinLedger>().record(coin - before);
    engine::Prefs::setInt(kCoinKey, coin);
    publish();
}

void CoinUpdate::publish() {
    if (GameManager* gm = GameManager::instance()) gm->currentCoin = coin;
    if (UIManager* ui = UIManager::instance()) ui->UpdateCoin(coin);
}

void CoinUpdate::reflect(engine::TypeBuilder<CoinUpdate>& t) {
    t.field("coin", &CoinUpdate::coin).field("giveMoney", &CoinUpdate::giveMoney);
}

ENGINE_TYPE(CoinUpdate, engine::Component)
