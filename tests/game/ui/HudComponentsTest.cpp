/*
 * Exercises small HUD parts on objects built in code: a progress bar, a label with its flag, a
 * bobbing arrow, the menu manager's second layout and coin counter, a panel, and a set of closed
 * handlers. A test wires a component's public fields, drives it through its methods and, where the
 * effect needs time, steps the runtime with frames() at 1/60 s a frame before reading the result.
 * Expected positions and ratios therefore follow from frame count times speed. Two tests fill in a
 * component while its object is inactive and activate it afterwards, so the settings are in place
 * first.
 */
#include "game/ui/UILevelGameProgress.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "game/ui/DynamicText.h"
#include "game/ui/PointSellBuilding.h"
#include "game/ui/GamePanelBase.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeUIArrow.h"
#include "game/ui/UpgradeUIClosed.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HudComponentsTest : public testing_support::RuntimeTest {};

TEST_F(HudComponentsTest, TheProgressBarGrowsTowardItsTargetAndDropsAtOnce) {
    engine::SceneObject& canvas = scene().createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::SceneObject& back = scene().createObject("Bar");
    auto& backRect = engine::RectTransform::ensure(back);
    backRect.setParent(&canvas.transform(), false);
    backRect.setSizeDelta({200, 20});
    engine::SceneObject& fill = scene().createObject("Fill");
    auto& fillRect = engine::RectTransform::ensure(fill);
    fillRect.setParent(&back.transform(), false);
    // Stretched anchors with a zero size delta start the fill at the full 200 of its parent, so
    // the widths read below come from what the bar does to this rect.
    fillRect.setAnchors({0, 0}, {1, 1});
    fillRect.setSizeDelta({0, 0});
    auto& bar = back.addComponent<UILevelGameProgress>();
    bar._progressBar.reset(&fill.addComponent<engine::Image>());
    bar._progressBarRectTransform.reset(&fillRect);

    bar.initialize();
    EXPECT_FALSE(bar._progressBar->enabled());
    // The new target shows the image at once, before a frame has run; only the growth toward it
    // takes time.
    bar.update(0.5f);
    EXPECT_TRUE(bar._progressBar->enabled());
    frames(150);  // 2.5 s at 0.1 per second
    EXPECT_NEAR(bar.animatedRatio(), 0.25f, 1e-3f);
    EXPECT_NEAR(fillRect.rect().width, 50.0f, 0.5f);
    // Three more seconds at 0.1 per second would reach 0.55, so this also checks that the ratio
    // stops at its target: 0.5 of 200 is 100.
    frames(180);
    EXPECT_FLOAT_EQ(bar.animatedRatio(), 0.5f);
    EXPECT_NEAR(fillRect.rect().width, 100.0f, 0.5f);
    // A lower target is taken over whole in one frame. At the growing speed that frame would move
    // the ratio by less than 0.002.
    bar.update(0.1f);
    frames(1);
    EXPECT_FLOAT_EQ(bar.animatedRatio(), 0.1f);
    bar.update(0.0f);
    EXPECT_FALSE(bar._progressBar->enabled());
}

TEST_F(HudComponentsTest, TheFlagStaysJustLeftOfItsTextWhateverTheTextsWidth) {
    // The spread is a share of the screen's width, so the width is fixed here: 0.05 x 400 gives
    // the 20 in the first expectations, 0.1 x 400 the 40 in the last.
    engine::Screen::setResolution(400, 800);
    engine::SceneObject& canvas = scene().createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto rectUnder = [&](const char* name) -> engine::RectTransform& {
        engine::SceneObject& o = scene().createObject(name);
        auto& r = engine::RectTransform::ensure(o);
        r.setParent(&canvas.transform(), false);
        return r;
    };
    engine::RectTransform& flag = rectUnder("Flag");
    flag.setSizeDelta({40, 40});
    engine::RectTransform& box = rectUnder("Label");
    box.setSizeDelta({300, 50});
    auto& text = box.sceneObject().addComponent<engine::Text>();
    text.fontSize = 30;
    auto& label = canvas.addComponent<DynamicText>();
    label.textBox.reset(&text);
    label.flag.reset(&flag);

    // Text minus flag, in world x: half the text's width plus the spread of 0.05 x 400.
    auto gap = [&] { return box.position().x - flag.position().x; };
    text.setText("Level 3");
    frames(1);
    const float shortWidth = text.preferredWidth(text.fontSizeUsed());
    EXPECT_NEAR(gap(), shortWidth * 0.5f + 20.0f, 0.01f);
    text.setText("Level 3 of the long road");
    frames(1);
    const float longWidth = text.preferredWidth(text.fontSizeUsed());
    // Without a really wider text the next check would pass even if the label had kept its old
    // layout.
    ASSERT_GT(longWidth, shortWidth);
    EXPECT_NEAR(gap(), longWidth * 0.5f + 20.0f, 0.01f);

    // Same text, wider flag or spread: laid out again (the text moves right by half the extra 40).
    const float textX = box.position().x;
    flag.setSizeDelta({80, 40});
    frames(1);
    EXPECT_NEAR(box.position().x - textX, 20.0f, 0.01f);
    // Neither the text nor the flag's size changes here, so the new offset alone has to trigger
    // the layout.
    label.offset = 0.1f;
    frames(1);
    EXPECT_NEAR(gap(), longWidth * 0.5f + 40.0f, 0.01f);
}

TEST_F(HudComponentsTest, TheArrowBobsAtItsSpeedForEver) {
    engine::SceneObject& o = scene().createObject("Arrow");
    // Kept inactive until speed, distance and ease are set, so the bobbing starts with these
    // values and not the defaults.
    o.setActive(false);
    auto& arrow = o.addComponent<UpgradeUIArrow>();
    arrow.animSpeed = 10;     // units per second
    arrow.animDistance = 5;   // so half a second each way
    arrow.animEase = engine::Ease::Linear;
    o.setActive(true);
    // A quarter of a second at 10 units per second is 2.5, half of the way up; linear easing makes
    // the midpoint exact.
    frames(15);
    EXPECT_NEAR(o.transform().localPosition().y, 2.5f, 0.05f);
    frames(15);
    EXPECT_NEAR(o.transform().localPosition().y, 5.0f, 0.05f);
    frames(30);
    EXPECT_NEAR(o.transform().localPosition().y, 0.0f, 0.05f);
    // Five seconds are five whole cycles of one second, so the arrow is back at 0. One that had
    // stopped would also read 0, which is why another half second must bring it to the top again.
    frames(300);  // still going
    EXPECT_NEAR(o.transform().localPosition().y, 0.0f, 0.05f);
    frames(30);
    EXPECT_NEAR(o.transform().localPosition().y, 5.0f, 0.05f);
}

TEST_F(HudComponentsTest, TheSecondLayoutReplacesTheRowsThePanelAndFindsThePointer) {
    engine::SceneObject& hud = scene().createObject("HUD");
    hud.setActive(false);
    auto& ui = hud.addComponent<UIManager>();
    engine::SceneObject& row = scene().createObject("VideoRow");
    engine::SceneObject& panel = scene().createObject("VideoPanel");
    auto& pointer = scene().createObject("Pointer").addComponent<PointSellBuilding>();
    // The second layout is chosen before activation. The test fills just the video fields and
    // leaves upgrades, upgradeUIPanel and pointSell alone, so what is read from those three below
    // was put there by the manager itself, the pointer by finding it in the scene.
    ui.videoAspect = true;
    ui.videoUpgrades = {&row};
    ui.videoUpgradeUIPanel.reset(&panel);
    hud.setActive(true);
    frames(1);
    ASSERT_EQ(ui.upgrades.size(), 1u);
    EXPECT_EQ(ui.upgrades[0].get(), &row);
    EXPECT_EQ(ui.upgradeUIPanel.get(), &panel);
    EXPECT_EQ(ui.pointSell.get(), &pointer);
}

TEST_F(HudComponentsTest, APanelShowsAndHidesItself) {
    auto& panel = scene().createObject("Panel").addComponent<GamePanelBase>();
    // Hiding comes first, so that the active state checked at the end must come from show().
    panel.hide();
    EXPECT_FALSE(panel.sceneObject().activeSelf());
    panel.show();
    EXPECT_TRUE(panel.sceneObject().activeSelf());
}

TEST_F(HudComponentsTest, ClosedHandlersRemovedDuringARaiseAreNotCalled) {
    UpgradeUIClosed& closed = UpgradeUIClosed::current();
    engine::SceneObject& a = scene().createObject("A");
    engine::SceneObject& b = scene().createObject("B");
    std::vector<std::string> calls;
    // A is registered before B and runs first, so B is still waiting in the same raise when it is
    // removed. A raise that worked through a plain copy of the list would call it anyway.
    closed.add(a, [&] {
        calls.push_back("A");
        closed.remove(b);
    });
    closed.add(b, [&] { calls.push_back("B"); });
    closed.raise();
    EXPECT_EQ(calls, std::vector<std::string>{"A"});
    // A is not removed by hand: destroying the object a handler was registered with has to drop
    // the handler too. The second raise then leaves the count at 1.
    engine::destroyImmediate(&a);
    EXPECT_TRUE(closed.empty());
    closed.raise();
    EXPECT_EQ(calls.size(), 1u);
}


// Each arrival of coins punches the counter afresh: the punch before it ends, so a level's worth of
// arrivals leaves one live punch, and the counter settles back at its own scale.
TEST_F(HudComponentsTest, TheCoinCounterKeepsOnePunchAliveHoweverManyArrivals) {
    engine::SceneObject& hud = scene().createObject("HUD");
    auto& ui = hud.addComponent<UIManager>();
    auto& counter = scene().createObject("Coins").addComponent<engine::Text>();
    ui.coinUI.reset(&counter);
    frames(1);
    // Counted relative to what already runs, so tweens started elsewhere do not disturb the check.
    const int before = engine::Tweens::activeCount();
    ui.UpdateCoin(0);
    // The arrivals are one frame apart, closer than a punch lasts, so punches that were not ended
    // would pile up.
    for (int coins = 1; coins <= 500; ++coins) {
        ui.UpdateCoin(coins);
        frames(1);
    }
    EXPECT_EQ(counter.text(), "500");
    EXPECT_EQ(engine::Tweens::activeCount(), before + 1);
    // Half a second without arrivals lets the last punch run out. A punch that took a
    // half-finished one's scale as its rest size would leave the counter off 1.
    frames(30);
    EXPECT_EQ(engine::Tweens::activeCount(), before);
    const engine::Vector3 s = counter.transform().localScale();
    EXPECT_NEAR(s.x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.y, 1.0f, 1e-5f);
}

}  // namespace
