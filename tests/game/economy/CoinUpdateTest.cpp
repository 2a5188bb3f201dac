/*
 * Drives the coin counter through a full small level and checks a balance in up to three places:
 * the game controller's count, the stored preference and the text on screen. A test launches the
 * level with an authored balance, steps one frame so that the counter loads, then sends changes
 * with pay() and reads the results. Preferences outlive relaunch(), since both launches use one
 * data folder.
 */
#include "game/economy/CoinUpdate.h"

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "tests/game/economy/EconomyWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace economy_test {
namespace {

class CoinUpdateTest : public EconomyWorld {
protected:
    // Sends a signed change, not a new total, from the counter's own object.
    void pay(std::int32_t amount) {
        Telvo::Event<std::int32_t> e(Events::UPDATE_COIN, amount);
        Telvo::TelvoExtensions::dispatchEvent(*coins, e);
    }
};

TEST_F(CoinUpdateTest, ANewInstallationStartsWithTheAuthoredBalanceAndStoresIt) {
    launch(40);
    frames(1);
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey, -1), 40);
    EXPECT_EQ(balance(), 40);
    EXPECT_EQ(coinText(), "40");

    relaunch(999);  // the stored balance wins over a changed authored one
    frames(1);
    EXPECT_EQ(balance(), 40);
}

TEST_F(CoinUpdateTest, ChangesAreStoredPublishedAndShownUnclampedInPlainDecimal) {
    launch(0);
    frames(1);
    pay(-1);
    EXPECT_EQ(balance(), -1);
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey), -1);
    // -1 + 12501 = 12500, long enough to show a thousands separator if one were added.
    pay(12501);
    EXPECT_EQ(coinText(), "12500");
}

TEST_F(CoinUpdateTest, GiveMoneyReplacesTheBalanceAtEveryStart) {
    // Set before activation, so the flag is already there when the counter starts.
    launch(7, [this] { coins->giveMoney = true; });
    frames(1);
    EXPECT_EQ(balance(), CoinUpdate::kGiveMoneyBalance);
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey), CoinUpdate::kGiveMoneyBalance);
}

TEST_F(CoinUpdateTest, ADisabledCounterHearsNoChanges) {
    launch(10);
    frames(1);
    coins->setEnabled(false);
    pay(5);
    coins->setEnabled(true);
    // 10 + 1 = 11: the 5 sent while disabled is lost, not kept for later.
    pay(1);
    EXPECT_EQ(balance(), 11);
}

// Sums past the ends of the range stay at the end instead of wrapping around, and are stored so.
TEST_F(CoinUpdateTest, TheBalanceSaturatesAtBothEndsOfItsRange) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    launch(kMax - 5);
    frames(1);
    pay(100);
    EXPECT_EQ(balance(), kMax);
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey), kMax);
    pay(kMin);  // -1
    // -1 plus the minimum falls below the range, so the sum stays at the minimum.
    pay(kMin);
    EXPECT_EQ(balance(), kMin);
    EXPECT_EQ(coinText(), std::to_string(kMin));
}

TEST_F(CoinUpdateTest, ASavedBalanceBelowZeroIsClampedAtLoadAndSumsSaturateAtTheTop) {
    launch(0, [] { engine::Prefs::setInt(CoinUpdate::kCoinKey, -50); });
    // Opened after launch() and still in time, because the saved value is read in the first frame.
    engine::LogCapture log;
    frames(1);
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(engine::Prefs::getInt(CoinUpdate::kCoinKey), 0);
    EXPECT_EQ(log.countContaining("prefs.json: COIN_DATA = -50"), 1);

    pay(INT32_MAX);
    pay(10);
    EXPECT_EQ(balance(), INT32_MAX);  // not wrapped to a debt
}

}  // namespace
}  // namespace economy_test
