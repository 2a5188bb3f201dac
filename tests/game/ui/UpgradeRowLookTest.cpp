/*
 * Builds one upgrade row under a canvas, wires it to a UIManager and a CoinFlight, and checks how
 * it looks as the balance and the level change. The test speaks to the manager alone, through
 * UpdateUpgradeUI, UpdateCoin and CoinsFrom, and reads the outcome from the row's UpgradeInfo,
 * button, images and texts. Colours are compared by brightness and saturation for the greyed look
 * and exactly for the normal one. The steps build on each other: the price set first holds until
 * the last level is reported.
 */
#include "game/ui/UpgradeInfo.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeButtonType.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The buy button's and the price's own colours. Their saturations are 0.95 - 0.22 = 0.73 and 1.0 -
// 0.48 = 0.52, so greyed they must fall below about 0.22 and 0.16.
const engine::Color kOrange{0.95f, 0.61f, 0.22f, 1};
const engine::Color kGold{1.0f, 0.89f, 0.48f, 1};

// A plain sum of the channels: white gives 3, so a greyed icon has to stay under 2.4.
float brightness(const engine::Color& c) { return c.r + c.g + c.b; }
// The spread between the strongest and weakest channel, 0 for any grey, not divided by the
// strongest.
float saturation(const engine::Color& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// One row of the upgrade panel as the levels lay it out: the row is the button, with its icon,
// its level and an orange buy button holding a coin and the price; the counter's coins fly in.
class UpgradeRowLookTest : public testing_support::RuntimeTest {
protected:
    // The references are set before the single frame at the end, which lets the components start
    // up on a complete row before the test body runs.
    UpgradeRowLookTest() {
        engine::SceneObject& hud = scene().createObject("HUD");
        engine::RectTransform::ensure(hud);
        hud.addComponent<engine::Canvas>();
        engine::SceneObject& row = child(hud, "UpgradeBlade");
        row.addComponent<engine::Image>();
        button = &row.addComponent<engine::Button>();
        row.addComponent<UpgradeButtonType>();
        info = &row.addComponent<UpgradeInfo>();
        icon = &child(row, "Icon").addComponent<engine::Image>();
        engine::SceneObject& buy = child(row, "Buy");
        buyButton = &buy.addComponent<engine::Image>();
        buyButton->color = kOrange;
        coin = &child(buy, "Coin").addComponent<engine::Image>();
        price = &child(buy, "Price").addComponent<engine::Text>();
        price->color = kGold;
        info->buyButtonText.reset(price);
        info->upgradeIconText.reset(&child(row, "Level").addComponent<engine::Text>());
        info->icon.reset(icon);
        info->buyButton.reset(buyButton);
        info->priceCoin.reset(coin);
        flight = &hud.addComponent<CoinFlight>();
        flight->target.reset(coin);

        ui = &scene().createObject("Menus").addComponent<UIManager>();
        ui->upgrades = {&row};
        ui->coinFlight.reset(flight);
        ui->gameJustStarted = false;
        frames(1);
    }

    // The object is made at the top of the scene and then moved under its parent; false keeps its
    // local placement instead of its world one.
    engine::SceneObject& child(engine::SceneObject& parent, const char* name) {
        engine::SceneObject& o = scene().createObject(name);
        engine::RectTransform::ensure(o).setParent(&parent.transform(), false);
        return o;
    }

    // Measured against the fixed original colours, not the previous state, so it can be called
    // after any step. It expects the price to be 50.
    void expectGreyed(const char* when) {
        EXPECT_EQ(info->look(), UpgradeInfo::Look::TooDear) << when;
        EXPECT_FALSE(button->interactable) << when;
        EXPECT_LT(brightness(icon->color), brightness(engine::Color::white()) * 0.8f) << when;
        EXPECT_LT(saturation(buyButton->color), saturation(kOrange) * 0.3f) << when;
        EXPECT_LT(brightness(buyButton->color), brightness(kOrange)) << when;
        EXPECT_LT(saturation(price->color), saturation(kGold) * 0.3f) << when;
        EXPECT_TRUE(coin->sceneObject().activeSelf()) << when;
        EXPECT_EQ(price->text(), "50") << when;
    }
    // Leaves out the buy button's background, which is orange when buyable but green at the last
    // level; the caller checks it.
    void expectOwnColours(const char* when) {
        EXPECT_EQ(icon->color, engine::Color::white()) << when;
        EXPECT_EQ(coin->color, engine::Color::white()) << when;
        EXPECT_EQ(price->color, kGold) << when;
    }

    // Not owned: the objects belong to the scene, and the constructor sets these.
    engine::Button* button = nullptr;
    UpgradeInfo* info = nullptr;
    engine::Image* icon = nullptr;
    engine::Image* buyButton = nullptr;
    engine::Image* coin = nullptr;
    engine::Text* price = nullptr;
    CoinFlight* flight = nullptr;
    UIManager* ui = nullptr;
};

// The row greys while the balance is short of its price and turns normal the moment the balance
// reaches it, with the panel open and the coins still flying; spending greys it again; the last
// level shows "MAX" on a green button without the coin, whatever the balance.
TEST_F(UpgradeRowLookTest, ARowGreysAndUngreysWithTheBalanceAndShowsItsLastLevel) {
    ui->UpdateUpgradeUI(UpgradeUI::UpgradeType::blade, 50, 5, 0);
    ui->UpdateCoin(40);
    frames(1);
    expectGreyed("40 of 50");

    ui->CoinsFrom({0, 0, 0}, 10);
    // The balance equals the price exactly, which must be enough. No frame runs before the checks,
    // so the row has to change within this call.
    ui->UpdateCoin(50);
    EXPECT_EQ(info->look(), UpgradeInfo::Look::Buyable);
    EXPECT_TRUE(button->interactable);
    EXPECT_GT(flight->inFlight(), 0) << "ungreyed before the coins land";
    expectOwnColours("50 of 50");
    EXPECT_EQ(buyButton->color, kOrange);
    // Two seconds for the coins to finish their flight before the balance drops.
    frames(120);

    ui->UpdateCoin(49);
    expectGreyed("spent down to 49");

    // The last two numbers are now equal, 5 and 5, which marks the last level. Balances on both
    // sides of the price of 300 must give the same look.
    ui->UpdateUpgradeUI(UpgradeUI::UpgradeType::blade, 300, 5, 5);
    for (const std::int32_t balance : {49, 100000}) {
        ui->UpdateCoin(balance);
        EXPECT_EQ(info->look(), UpgradeInfo::Look::Maxed);
        EXPECT_FALSE(button->interactable);
        EXPECT_EQ(price->text(), "MAX");
        EXPECT_FALSE(coin->sceneObject().activeSelf());
        // Orange has less green than red and grey has equal parts, so neither can pass.
        EXPECT_GT(buyButton->color.g, buyButton->color.r + 0.3f) << "green";
        expectOwnColours("at the last level");
    }
}

}  // namespace
