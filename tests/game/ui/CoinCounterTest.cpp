#include "game/ui/CoinFlight.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/TextFitBox.h"
#include "game/ui/UIManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

float distance(const engine::Vector2& a, const engine::Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The HUD's counter as the levels lay it out, on a 1080 x 1920 screen (canvas scale 1): a panel at
// the top centre holding a coin icon on its left and the balance's text stretched over the rest,
// the flight of coins to the icon, and a camera high above the origin looking straight down.
class CoinCounterTest : public testing_support::RuntimeTest {
protected:
    CoinCounterTest() {
        engine::Screen::setResolution(1080, 1920);
        engine::SceneObject& cam = scene().createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 40, 0});
        cam.transform().setEulerAngles({90, 0, 0});
        camera = &cam.addComponent<engine::Camera>();

        engine::SceneObject& hudObject = scene().createObject("HUD");
        hud = &engine::RectTransform::ensure(hudObject);
        hudObject.addComponent<engine::Canvas>();
        panel = &rectUnder(*hud, "CoinPanel");
        panel->setAnchors({0.5f, 1}, {0.5f, 1});
        panel->setPivot({0.5f, 1});
        panel->setAnchoredPosition({0, -36});
        panel->setSizeDelta({240, 124});
        engine::RectTransform& iconRect = rectUnder(*panel, "CoinIcon");
        iconRect.setAnchors({0, 0.5f}, {0, 0.5f});
        iconRect.setAnchoredPosition({66, 2});
        iconRect.setSizeDelta({96, 96});
        icon = &iconRect.sceneObject().addComponent<engine::Image>();
        engine::RectTransform& textRect = rectUnder(*panel, "Coins");
        textRect.setAnchors({0, 0}, {1, 1});
        textRect.setAnchoredPosition({58, 0});
        textRect.setSizeDelta({-136, 0});
        text = &textRect.sceneObject().addComponent<engine::Text>();
        text->fontSize = 64;
        text->alignment = engine::TextAnchor::MiddleCenter;
        fit = &panel->sceneObject().addComponent<TextFitBox>();
        fit->text.reset(text);
        fit->margin = 30;
        flight = &hudObject.addComponent<CoinFlight>();
        flight->target.reset(icon);

        ui = &scene().createObject("Menus").addComponent<UIManager>();
        ui->coinUI.reset(text);
        ui->coinFlight.reset(flight);
        frames(1);
    }

    engine::RectTransform& rectUnder(engine::RectTransform& parent, const char* name) {
        auto& r = engine::RectTransform::ensure(scene().createObject(name));
        r.setParent(&parent, false);
        return r;
    }

    long long shown() const { return std::stoll(text->text()); }
    engine::Vector2 iconPoint() const { return {icon->transform().position().x, icon->transform().position().y}; }
    engine::Vector2 screenOf(const engine::Vector3& world) const {
        const engine::Vector3 s = camera->worldToScreenPoint(world);
        return {s.x, s.y};
    }

    // The coins on screen now, by sprite.
    std::map<const engine::Transform*, engine::Vector2> visibleCoins() const {
        std::map<const engine::Transform*, engine::Vector2> out;
        for (int i = 0; i < hud->childCount(); ++i) {
            const engine::Transform* c = hud->getChild(i);
            if (c->sceneObject().name().rfind("FlyingCoin", 0) == 0 && c->sceneObject().activeInHierarchy())
                out[c] = {c->position().x, c->position().y};
        }
        return out;
    }

    // What a shop does: the coins are sent, then the balance rises (saturating, as the balance does).
    void sell(const engine::Vector3& where, std::int32_t amount) {
        ui->CoinsFrom(where, amount);
        balance = static_cast<std::int32_t>(std::min<long long>(INT32_MAX, static_cast<long long>(balance) + amount));
        ui->UpdateCoin(balance);
    }

    engine::Camera* camera = nullptr;
    engine::RectTransform* hud = nullptr;
    engine::RectTransform* panel = nullptr;
    engine::Image* icon = nullptr;
    engine::Text* text = nullptr;
    TextFitBox* fit = nullptr;
    CoinFlight* flight = nullptr;
    UIManager* ui = nullptr;
    std::int32_t balance = 0;
};

struct FramePattern {
    const char* name;
    float shortest;  // seconds; frames are drawn evenly between the two
    float longest;
};

void PrintTo(const FramePattern& p, std::ostream* os) { *os << p.name; }

class CoinFlightFrames : public CoinCounterTest, public testing::WithParamInterface<FramePattern> {};

// Three sales from two places: each coin shows up by its place, lands on the icon, and the counter
// counts up to the balance exactly, never showing more than the balance nor going back.
TEST_P(CoinFlightFrames, CoinsLeaveTheirPlaceLandOnTheIconAndTheCounterEndsAtTheBalance) {
    const FramePattern p = GetParam();
    std::minstd_rand random(7);
    std::uniform_real_distribution<float> frameTime(p.shortest, p.longest);
    balance = 100;
    ui->UpdateCoin(balance);
    frames(1);

    const engine::Vector3 shops[] = {{0, 0, 0}, {-8, 0, 6}, {0, 0, 0}};
    std::map<const engine::Transform*, engine::Vector2> last;
    int landed = 0;
    long long before = shown();
    float clock = 0;
    int sold = 0;
    while (clock < 3.0f) {
        // Far enough apart for a sale's last coin to have left before the next sale.
        if (sold < 3 && clock >= 0.5f * static_cast<float>(sold)) {
            sell(shops[sold], 7);
            if (sold == 0) {
                EXPECT_EQ(shown(), 100) << "the counter waits for the coins";
            }
            ++sold;
        }
        const float dt = frameTime(random);
        frames(1, dt);
        clock += dt;
        const auto now = visibleCoins();
        for (const auto& [coin, at] : now)  // just left: by the place of the sale that sent it
            if (!last.count(coin)) {
                EXPECT_LT(distance(at, screenOf(shops[sold - 1])), 90.0f) << p.name;  // the scatter
            }
        for (const auto& [coin, at] : last)  // just landed: it was last seen by the icon
            if (!now.count(coin)) {
                ++landed;
                EXPECT_LT(distance(at, iconPoint()), 100.0f) << p.name;
            }
        last = now;
        EXPECT_GE(shown(), before) << p.name;
        EXPECT_LE(shown(), balance);
        before = shown();
    }
    EXPECT_EQ(text->text(), "121") << p.name;
    EXPECT_EQ(flight->inFlight(), 0);
    EXPECT_EQ(flight->flying(), 0);
    EXPECT_TRUE(visibleCoins().empty());
    EXPECT_EQ(landed, 15) << "five sprites a sale";
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, CoinFlightFrames,
                         testing::Values(FramePattern{"Steady60Hz", 1.0f / 60, 1.0f / 60},
                                         FramePattern{"Steady15Hz", 1.0f / 15, 1.0f / 15},
                                         FramePattern{"Jittered", 1.0f / 120, 1.0f / 10}),
                         [](const testing::TestParamInfo<FramePattern>& i) { return std::string(i.param.name); });

// A shop selling every frame for two minutes: the pool never outgrows its cap, one punch at a time
// stays alive, and the counter ends at the balance once the last coins land.
TEST_F(CoinCounterTest, SellingEveryFrameForMinutesKeepsThePoolAtItsCap) {
    balance = 100;
    ui->UpdateCoin(balance);
    frames(1);
    const int tweensBefore = engine::Tweens::activeCount();
    const int childrenBefore = hud->childCount();
    for (int frame = 0; frame < 7200; ++frame) {
        sell({static_cast<float>(frame % 7) - 3.0f, 0, 0}, 4);
        frames(1);
        ASSERT_LE(flight->pooled(), flight->maxInFlight);
        ASSERT_LE(engine::Tweens::activeCount(), tweensBefore + 1);
    }
    EXPECT_EQ(flight->pooled(), flight->maxInFlight);
    EXPECT_EQ(hud->childCount(), childrenBefore + flight->maxInFlight);
    EXPECT_LT(shown(), balance);
    frames(120);
    EXPECT_EQ(balance, 100 + 4 * 7200);
    EXPECT_EQ(shown(), balance);
    EXPECT_EQ(flight->inFlight(), 0);
}

// At the top of its range the balance takes no more coins: they fly but the counter neither
// drops to make room for them nor passes the top.
TEST_F(CoinCounterTest, CoinsAboveTheTopOfTheBalanceOnlyFly) {
    balance = INT32_MAX - 3;
    ui->UpdateCoin(balance);
    frames(1);
    sell({0, 0, 0}, 10);
    ASSERT_EQ(balance, INT32_MAX);
    EXPECT_EQ(shown(), INT32_MAX - 3);
    long long before = shown();
    for (int i = 0; i < 90; ++i) {
        frames(1);
        EXPECT_GE(shown(), before);
        before = shown();
    }
    EXPECT_EQ(shown(), INT32_MAX);
    EXPECT_EQ(flight->inFlight(), 0);
}

// Switching the flight off (the HUD hidden) lands what is on its way: the counter is not left
// short. Destroyed with the HUD, the flight leaves nothing behind that runs.
TEST_F(CoinCounterTest, SwitchingTheFlightOffLandsItsCoinsAtOnce) {
    balance = 10;
    ui->UpdateCoin(balance);
    sell({0, 0, 0}, 25);
    frames(5);
    ASSERT_LT(shown(), 35);
    flight->setEnabled(false);
    EXPECT_EQ(shown(), 35);
    EXPECT_EQ(flight->inFlight(), 0);
    EXPECT_EQ(flight->flying(), 0);
    frames(1);
    EXPECT_TRUE(visibleCoins().empty());

    // The HUD destroyed with coins on their way (a level change): nothing is left to call.
    flight->setEnabled(true);
    sell({0, 0, 0}, 25);
    frames(5);
    ASSERT_GT(flight->inFlight(), 0);
    engine::destroyImmediate(&hud->sceneObject());
    frames(60);
    ui->UpdateCoin(balance + 1);
}

// The panel is as wide as the icon, the paddings and the text: from "0" to the largest balance the
// text stays on one line inside its box, more digits give a wider box, and the width holds still
// from one frame to the next.
TEST_F(CoinCounterTest, TheCounterBoxFollowsTheWidthOfItsText) {
    const std::int32_t balances[] = {0, 7, 42, 99, 100, 999, 1000, 65536, 1234567, INT32_MAX};
    const auto* textRect = dynamic_cast<engine::RectTransform*>(&text->transform());
    ASSERT_NE(textRect, nullptr);
    float previous = 0;
    std::size_t previousDigits = 0;
    for (const std::int32_t b : balances) {
        ui->UpdateCoin(b);
        frames(1);
        const std::string digits = std::to_string(b);
        ASSERT_EQ(text->text(), digits);
        const float measured = text->preferredWidth(text->fontSize);
        const float width = panel->rect().width;
        EXPECT_NEAR(width, measured + 136.0f + 30.0f, 0.01f) << digits;
        EXPECT_GE(textRect->rect().width, measured) << digits;
        EXPECT_EQ(text->lines().size(), 1u) << digits;
        if (digits.size() > previousDigits) {
            EXPECT_GT(width, previous) << digits;
        } else {
            EXPECT_FLOAT_EQ(width, previous) << digits;
        }
        frames(3);
        EXPECT_FLOAT_EQ(panel->rect().width, width) << digits;
        previous = width;
        previousDigits = digits.size();
    }
    // The icon keeps its place at the box's left edge.
    const auto corners = panel->worldCorners();
    EXPECT_NEAR(icon->transform().position().x - corners[0].x, 66.0f, 0.01f);
}

}  // namespace
