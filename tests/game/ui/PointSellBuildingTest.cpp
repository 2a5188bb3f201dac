#include "game/ui/PointSellBuilding.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/MethodRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A shop stand-in: what announces itself to the pointer is any component.
class Shop : public engine::Component {
public:
    void awake() override { PointSellBuilding::addSellBuilding(*this); }
    void onDestroy() override { PointSellBuilding::removeSellBuilding(*this); }
};

// A camera high above the origin looking straight down on a 400 x 800 screen, the pointer with
// its arrow (first child) and turning part, and the HUD relay.
class PointSellBuildingTest : public testing_support::RuntimeTest {
protected:
    PointSellBuildingTest() {
        engine::Screen::setResolution(400, 800);
        engine::SceneObject& cam = scene().createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 40, 0});
        cam.transform().setEulerAngles({90, 0, 0});
        cam.addComponent<engine::Camera>();

        engine::SceneObject& o = scene().createObject("Pointer");
        arrow = &scene().createObject("Arrow");
        arrow->transform().setParent(&o.transform(), false);
        pointer = &o.addComponent<PointSellBuilding>();
        pointer->pointer.reset(&arrow->transform());

        engine::SceneObject& hud = scene().createObject("HUD");
        hud.replaceTransform<engine::RectTransform>();
        ui = &hud.addComponent<UIManager>();
        ui->pointSell.reset(pointer);
        carriage = &scene().createObject("Carriage");
    }
    Shop& shopAt(float x, float z) {
        engine::SceneObject& s = scene().createObject("Shop");
        s.transform().setPosition({x, 0, z});
        return s.addComponent<Shop>();
    }
    void report(bool carrying) {
        ui->PointSell(carriage->transform(), carrying);
        frames(1);
    }

    PointSellBuilding* pointer = nullptr;
    engine::SceneObject* arrow = nullptr;
    UIManager* ui = nullptr;
    engine::SceneObject* carriage = nullptr;
};

TEST_F(PointSellBuildingTest, TheArrowTurnsTowardTheNearestShopOnlyWhileItIsOffScreenAndHairIsCarried) {
    shopAt(0, 400);  // far beyond the top of the view
    shopAt(300, 0);  // nearer, beyond the right edge
    carriage->transform().setPosition({1, 0.5f, 0});
    report(true);
    EXPECT_TRUE(arrow->activeSelf());
    testing_support::expectNear(pointer->transform().position(), {1, 0.5f, 0}, 1e-4f);
    testing_support::expectNear(pointer->targetPosition, {300, 0, 0}, 1e-4f);
    // Turned about the vertical axis only, toward +X.
    testing_support::expectNear(arrow->transform().forward(), {1, 0, 0}, 1e-3f);

    report(false);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(PointSellBuildingTest, TheMenusCanBeStartedByName) {
    EXPECT_NE(engine::MethodRegistry::instance().find(*ui, "initalize"), nullptr);
    EXPECT_NE(engine::MethodRegistry::instance().find(*ui, "Upgrade"), nullptr);
}

TEST_F(PointSellBuildingTest, AShopInsideTheViewHidesTheArrow) {
    Shop& near = shopAt(3, 3);
    report(true);
    EXPECT_FALSE(arrow->activeSelf());

    // Gone shops no longer count; with none left the last target stays.
    engine::destroyImmediate(&near.sceneObject());
    shopAt(0, 500).sceneObject().setActive(false);
    report(true);
    EXPECT_EQ(pointer->sellBuildings.size(), 0u);
    testing_support::expectNear(pointer->targetPosition, {3, 0, 3}, 1e-4f);
}

TEST_F(PointSellBuildingTest, AGoalNamedByTheGameReplacesTheNearestShopWhateverIsCarried) {
    shopAt(300, 0);  // off screen: the shop pointer would turn to it while hair is carried
    carriage->transform().setPosition({1, 0.5f, 0});
    struct Case {
        const char* name;
        bool carrying;
        std::optional<engine::Vector3> goal;
        bool shown;
        engine::Vector3 facing;
    };
    const Case cases[] = {
        {"a far goal, empty-handed", false, engine::Vector3{1, 0, -400}, true, {0, 0, -1}},
        {"a far goal while carrying, not the shop", true, engine::Vector3{-400, 0, 0}, true, {-1, 0, 0}},
        {"a goal in view", true, engine::Vector3{4, 0, 4}, false, {0, 0, 0}},
        {"no goal while carrying", true, std::nullopt, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointer->ShowGoal(carriage->transform().position(), c.goal);
        report(c.carrying);  // the stack's own report goes on beside it
        EXPECT_EQ(arrow->activeSelf(), c.shown);
        EXPECT_EQ(pointer->pointing(), c.shown);
        if (c.shown) testing_support::expectNear(arrow->transform().forward(), c.facing, 1e-3f);
    }
}

}  // namespace
