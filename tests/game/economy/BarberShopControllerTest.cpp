/*
 * Drives a vehicle carrying stacked blocks into a shop's trigger and checks how fast blocks are
 * sold, what they pay and what is saved. A test hands launch a setup callback, stacks blocks,
 * places the vehicle at z = 20 (at the shop) or z = -20 (well outside) and steps frames, 60 to the
 * second. The money is read in up to three places that can differ for a while: the balance, the
 * saved preference and the counter's text.
 */
#include "game/economy/BarberShopController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ParticleSystem.h"
#include "game/economy/CoinUpdate.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/harvest/StackController.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/UIManager.h"
#include "tests/game/economy/EconomyWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace economy_test {
namespace {

class BarberShopTest : public EconomyWorld {
protected:
    // A shop 20 units ahead paying `price` per block.
    std::function<void()> withShop(std::int32_t price) {
        // Running the callback fills shop and effect, so they are null before a launch and point
        // at new objects after a relaunch. The price is captured by value because the callback
        // outlives this call.
        return [this, price] {
            engine::SceneObject& o = make("Shop");
            o.transform().setPosition({0, 0, 20});
            o.addComponent<engine::BoxCollider>().setSize({6, 4, 6});
            o.getComponent<engine::BoxCollider>()->setIsTrigger(true);
            effect = &make("Coins effect", &o.transform()).addComponent<engine::ParticleSystem>();
            shop = &o.addComponent<BarberShopController>();
            shop->sellPrice = price;
            shop->moneyParticle.reset(effect);
        };
    }

    BarberShopController* shop = nullptr;
    engine::ParticleSystem* effect = nullptr;
};

TEST_F(BarberShopTest, ThreeBlocksSoldOneSecondApartPayThreeTimesThePriceAndTheBalanceSurvivesARelaunch) {
    launch(0, withShop(5));
    stackBlocks(3);
    frames(2);
    driveTo(0, 0, 20);

    // One block per second, each paying as it reaches the shop's trigger.
    std::vector<std::int32_t> seen;
    // Samples fall at frames 30, 90, 150 and 210, midway between sales, so a few frames of throw
    // time cannot change them. The fourth shows that an empty stack adds nothing to 3 x 5 = 15.
    for (int second = 0; second < 4; ++second) {
        frames(30);
        seen.push_back(balance());
        frames(30);
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{5, 10, 15, 15}));
    EXPECT_TRUE(stack->stackedHair.empty());
    EXPECT_EQ(coinText(), "15");
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey), 15);

    // No blocks are stacked this time, so the 15 has to come from the saved value.
    relaunch(0, withShop(5));
    frames(1);
    EXPECT_EQ(coins->coin, 15);
    EXPECT_EQ(balance(), 15);
    EXPECT_EQ(coinText(), "15");
}

// With the HUD's coin flight the sold coins are seen flying to the counter, which counts them in
// as they land; the balance and its saved value do not wait for them.
TEST_F(BarberShopTest, SoldCoinsFlyToTheCounterWhileTheBalanceIsSavedAtOnce) {
    CoinFlight* flight = nullptr;
    launch(0, [&] {
        // The callback uses ui, so the HUD must exist before launch runs it.
        withShop(5)();
        engine::SceneObject& icon = make("CoinIcon");
        engine::RectTransform::ensure(icon);
        flight = &make("CoinFlight").addComponent<CoinFlight>();
        flight->target.reset(&icon.addComponent<engine::Image>());
        ui->coinFlight.reset(flight);
    });
    stackBlocks(3);
    frames(2);
    driveTo(0, 0, 20);
    // The frame limit lets a sale that never happens end in the assertion below instead of an
    // endless loop.
    int frame = 0;
    while (balance() == 0 && frame++ < 120) frames(1);
    ASSERT_EQ(balance(), 5);
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey), 5);
    EXPECT_EQ(coinText(), "0");
    EXPECT_EQ(flight->inFlight(), 5);
    // The first five coins have landed by now, while those of the second sale, about a second
    // after the first, are still in the air: the text reads 5, not 10.
    seconds(1.2f);
    EXPECT_EQ(coinText(), "5");
    seconds(3);
    EXPECT_EQ(balance(), 15);
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey), 15);
    EXPECT_EQ(coinText(), "15");
    EXPECT_EQ(flight->inFlight(), 0);
}

TEST_F(BarberShopTest, LeavingDuringAThrowDoesNotCancelThatBlock) {
    launch(0, withShop(2));
    stackBlocks(2);
    frames(2);
    driveTo(0, 0, 20);
    // Long enough for the first block to leave the stack, far too short for the second, due a
    // second later. One block pays 2 and one stays.
    frames(3);
    driveTo(0, 0, -20);  // out before the next block is taken
    seconds(2);
    EXPECT_EQ(balance(), 2);
    EXPECT_EQ(stack->stackedHair.size(), 1u);
}

TEST_F(BarberShopTest, AnEmptyStackStopsTheCoinEffectOneSecondAfterArriving) {
    launch(0, withShop(1));
    frames(2);
    // Started by hand, since without blocks there is no sale to start it. The checks at frames 30
    // and 70 lie on either side of the one-second mark.
    effect->play();
    driveTo(0, 0, 20);
    frames(30);
    EXPECT_TRUE(effect->isEmitting());
    frames(40);
    EXPECT_FALSE(effect->isEmitting());
    EXPECT_EQ(balance(), 0);
}

TEST_F(BarberShopTest, ComingBackWithinASecondSellsAtThePaceOfStaying) {
    struct Case {
        const char* visit;
        bool wiggle;  // out and back in again every half second
    };
    std::vector<size_t> sold;
    for (const Case c : {Case{"staying", false}, Case{"leaving and coming back", true}}) {
        launch(0, withShop(1));
        stackBlocks(10);
        frames(2);
        driveTo(0, 0, 20);
        for (int f = 0; f < 180; ++f) {
            // The vehicle leaves at frames 10, 40, 70 and so on and is back ten frames later, six
            // returns in all. If entering sold a block at once regardless of the last sale, this
            // would sell 7 blocks against 3 for staying.
            if (c.wiggle && f % 30 == 10) driveTo(0, 0, -20);
            if (c.wiggle && f % 30 == 20) driveTo(0, 0, 20);
            frames(1);
        }
        sold.push_back(10 - stack->stackedHair.size());
        SCOPED_TRACE(c.visit);
    }
    EXPECT_EQ(sold[0], 3u);  // 3 s inside: a block at once, then one a second
    EXPECT_LE(sold[1], sold[0]);
}

}  // namespace
}  // namespace economy_test
