/*
 * Drives the upgrade building from a car's approach to a saved purchase, in a scene assembled by
 * code. A test passes the builder to the launch, drives into the trigger, clicks a row through the
 * event system, then compares coins, row texts, saved levels and the changed vehicle parts.
 * Relaunching the same installation shows what was really stored, because the memory of the first
 * run is gone by then. Levels, price steps and the balance are the state shared between runs; the
 * scene pointers belong to one run and are gathered anew for the next.
 */
#include "game/economy/UpgradeBuildingController.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/economy/CoinUpdate.h"
#include "game/economy/GearData.h"
#include "game/economy/PlayerGearController.h"
#include "game/flow/Database.h"
#include "game/flow/Events.h"
#include "game/harvest/StackController.h"
#include "game/player/ObjectRotator.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeButtonType.h"
#include "game/ui/UpgradeInfo.h"
#include "tests/game/economy/EconomyWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace economy_test {
namespace {

using Kind = UpgradeUI::UpgradeType;

// The upgrade building 20 units behind the start, selling blade (100 + 50 per level), carriage
// (80 + 20) and speed (60 + 30), and the panel: one button row per kind on a 400 x 800 overlay,
// each bound to UIManager::Upgrade.
class UpgradeTest : public EconomyWorld {
protected:
    // Plain pointers into the scene of the current run, so a row is valid until the next launch.
    // The centre is in screen pixels, the space in which buy() injects its pointer.
    struct Row {
        engine::Button* button = nullptr;
        UpgradeInfo* info = nullptr;
        engine::Vector2 centre{0, 0};
    };

    // Anchors and pivot both sit at zero, so the position is the offset between the lower left
    // corners of child and parent, and the size delta is the actual size. That keeps the click
    // points simple sums.
    engine::RectTransform& rect(const std::string& name, engine::Transform& parent, engine::Vector2 pos,
                                engine::Vector2 size) {
        engine::SceneObject& o = make(name, &parent);
        auto& r = engine::RectTransform::ensure(o);
        r.setAnchors(engine::Vector2(0), engine::Vector2(0));
        r.setPivot(engine::Vector2(0));
        r.setAnchoredPosition(pos);
        r.setSizeDelta(size);
        return r;
    }

    // Returns the builder instead of running it, since the objects have to be made inside the
    // launch. The step is copied into the builder, but beforeStart is read through this when the
    // builder runs, so a test may set it up to the launch itself.
    std::function<void()> withBuilding(std::int32_t bladeStep = 50) {
        return [this, bladeStep] {
            engine::Screen::setResolution(400, 800);
            engine::SceneObject& canvas = make("Canvas");
            canvas.addComponent<engine::Canvas>();
            panel = &make("UpgradePanel", &canvas.transform());
            auto& full = engine::RectTransform::ensure(*panel);
            // Stretched over the whole canvas, the panel shares its origin with the screen, so row
            // positions are pixels too: row 0 starts at (50, 100) and its centre is (200, 150),
            // row 2 has (200, 450).
            full.setAnchors(engine::Vector2(0), engine::Vector2(1));
            full.setSizeDelta(engine::Vector2(0));
            const Kind kinds[] = {Kind::blade, Kind::carriage, Kind::speed};
            for (int i = 0; i < 3; ++i) {
                const engine::Vector2 pos{50, 100.0f + 150.0f * static_cast<float>(i)};
                engine::RectTransform& r = rect("Row" + std::to_string(i), panel->transform(), pos, {300, 100});
                engine::SceneObject& o = r.sceneObject();
                o.addComponent<engine::Image>();
                Row row;
                row.button = &o.addComponent<engine::Button>();
                // Bound by method name and without an argument, so the call itself doesn't say
                // which row was pressed. Tests that call Upgrade() directly therefore select the
                // row's object first.
                row.button->onClick.persistentCalls.push_back({engine::Ref<engine::Object>(ui), "Upgrade", engine::Value()});
                o.addComponent<UpgradeButtonType>().upgradeType = kinds[i];
                row.info = &o.addComponent<UpgradeInfo>();
                row.info->buyButtonText.reset(&rect("Price", r, {0, 0}, {100, 50}).sceneObject().addComponent<engine::Text>());
                row.info->upgradeIconText.reset(&rect("Level", r, {100, 0}, {100, 50}).sceneObject().addComponent<engine::Text>());
                row.info->upgradeSlider.reset(&rect("Slider", r, {0, 50}, {300, 20}).sceneObject().addComponent<engine::Slider>());
                engine::RectTransform& ticks = rect("Ticks", r, {0, 70}, {203.7f, 20});
                row.info->linesParent.reset(&ticks.sceneObject().addComponent<engine::HorizontalLayoutGroup>());
                // The template is a child of the row, not of the layout group, so the group's
                // child count covers the copies alone.
                engine::SceneObject& tick = rect("Tick", r, {0, 0}, {2, 20}).sceneObject();
                tick.setActive(false);
                row.info->lines.reset(&tick);
                row.centre = pos + engine::Vector2{150, 50};
                rows.push_back(row);
                ui->upgrades.emplace_back(&o);
            }
            ui->upgradeUIPanel.reset(panel);
            // Hidden from the outset, so a panel seen active later was opened by the building.
            panel->setActive(false);

            engine::SceneObject& holder = make("UpgradeSite");
            camera = &make("UpgradeCam", &holder.transform()).addComponent<engine::VirtualCamera>();
            camera->setPriority(2);
            engine::SceneObject& o = make("UpgradeBuilding", &holder.transform());
            o.transform().setPosition({0, 0, -20});
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setSize({6, 4, 6});
            box.setIsTrigger(true);
            building = &o.addComponent<UpgradeBuildingController>();
            building->upgradeUI = {{Kind::blade, 100, bladeStep, 0, 0}, {Kind::carriage, 80, 20, 0, 0}, {Kind::speed, 60, 30, 0, 0}};
            // Runs last, when the whole site exists, so a test can plant levels or preferences
            // before the components start and read them.
            if (beforeStart) beforeStart();
        };
    }
    // The extra frames let the trigger contact and what follows from it take effect before a test
    // looks. Needed before buy(), because the panel with the buttons is hidden until then.
    void enter() {
        driveTo(0, 0, -20);
        frames(2);
    }
    void leave() {
        driveTo(0, 0, 20);
        frames(2);
    }
    // A click on a row's buy button through the event system.
    void buy(int row) {
        // Press and release at the same point, both queued before the single frame that handles
        // them, make one click.
        engine::EventSystem& es = engine::EventSystem::current();
        es.injectPointer(0, rows[static_cast<size_t>(row)].centre, engine::PointerPhase::Began);
        es.injectPointer(0, rows[static_cast<size_t>(row)].centre, engine::PointerPhase::Ended);
        frames(1);
    }
    std::string price(int row) const { return rows[static_cast<size_t>(row)].info->buyButtonText->text(); }
    std::string level(int row) const { return rows[static_cast<size_t>(row)].info->upgradeIconText->text(); }
    float slider(int row) const { return rows[static_cast<size_t>(row)].info->upgradeSlider->value(); }
    void relaunchWith(std::int32_t coin, std::int32_t bladeStep = 50) {
        // The builder appends to the list, so without clearing it rows[0] would still point into
        // the previous run's scene.
        rows.clear();
        relaunch(coin, withBuilding(bladeStep));
        frames(2);
    }

    // Stays set for later launches in the same test; replace it before a relaunch that must not
    // plant the same values again.
    std::function<void()> beforeStart;
    std::vector<Row> rows;
    engine::SceneObject* panel = nullptr;
    engine::VirtualCamera* camera = nullptr;
    UpgradeBuildingController* building = nullptr;
};

TEST_F(UpgradeTest, APurchaseChargesThePriceRaisesItByTheStepAndAppliesAndSavesTheLevel) {
    launch(1000, withBuilding());
    frames(2);
    EXPECT_EQ(price(0), "100");
    EXPECT_EQ(level(0), "0/6");
    EXPECT_EQ(price(1), "80");
    enter();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(camera->priority(), UpgradeBuildingController::kCameraPriorityInside);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 1.0f);

    // 1000 - 100 leaves 900, the next price is 100 + 50 * 1 = 150, and one of six levels fills a
    // sixth of the slider.
    buy(0);
    EXPECT_EQ(balance(), 900);
    EXPECT_EQ(price(0), "150");
    EXPECT_EQ(level(0), "1/6");
    EXPECT_FLOAT_EQ(slider(0), 1.0f / 6.0f);
    EXPECT_EQ(sent(Events::UPGRADE_GEAR), 1);
    EXPECT_FALSE(bladeModels[0]->activeSelf());
    EXPECT_TRUE(bladeModels[1]->activeSelf());
    EXPECT_EQ(bladeData->gears.upgradeLevel, 1);
    EXPECT_TRUE(std::filesystem::exists(Telvo::BaseDatabase::saveFolder() + "GearData_3.sdata"));

    leave();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(camera->priority(), UpgradeBuildingController::kCameraPriorityOutside);

    // The zero passed here doesn't win over the stored balance: 900 is still there below, along
    // with the level and its model.
    relaunchWith(0);
    EXPECT_EQ(price(0), "150");
    EXPECT_EQ(level(0), "1/6");
    EXPECT_TRUE(bladeModels[1]->activeSelf());
    EXPECT_FALSE(bladeModels[0]->activeSelf());
    EXPECT_EQ(balance(), 900);
}

TEST_F(UpgradeTest, PricesFollowBasePlusStepTimesLevelWithTheStepOfTheFirstLaunch) {
    struct Case {
        int owned;
        const char* blade;
        const char* speed;
    };
    // Speed has five levels: all five owned, its row says so instead of a price.
    for (const Case& c : {Case{0, "100", "60"}, Case{2, "200", "120"}, Case{5, "350", "MAX"}}) {
        SCOPED_TRACE(c.owned);
        // The case is captured by copy, so the stored function doesn't depend on the loop
        // variable. Two levels owned give 100 + 50 * 2 = 200 and 60 + 30 * 2 = 120.
        beforeStart = [this, c] {
            bladeData->gears.upgradeLevel = c.owned;
            speedData->gears.upgradeLevel = c.owned;
        };
        rows.clear();
        launch(0, withBuilding());
        frames(2);
        EXPECT_EQ(price(0), c.blade);
        EXPECT_EQ(price(2), c.speed);
        EXPECT_EQ(level(2), std::to_string(c.owned) + "/5");
    }
    // A changed authored step does not change the price of an existing installation.
    beforeStart = [this] { bladeData->gears.upgradeLevel = 2; };
    // With the newly authored 70 the price would be 100 + 70 * 2 = 240; 200 shows that the stored
    // 50 is used.
    relaunchWith(0, 70);
    EXPECT_EQ(price(0), "200");
    EXPECT_EQ(engine::Prefs::getInt(UpgradeBuildingController::stepKey(0)), 50);
}

TEST_F(UpgradeTest, ATooSmallBalanceLeavesTheButtonDisabledAndTheCoinsUntouched) {
    launch(150, withBuilding());
    frames(2);
    enter();
    EXPECT_TRUE(rows[0].button->interactable);
    // The balance goes from 150 to 50. A price equal to the balance would still be affordable, but
    // blade now costs 150 and speed 60, so both buttons switch off.
    buy(0);  // exactly the price of the first level...
    EXPECT_EQ(balance(), 50);
    EXPECT_FALSE(rows[0].button->interactable);  // ...and now too little for the next
    EXPECT_FALSE(rows[2].button->interactable);  // 60
    buy(0);
    // Even a press that reached the panel some other way buys nothing.
    engine::EventSystem::current().setSelectedGameObject(&rows[0].button->sceneObject());
    ui->Upgrade();
    EXPECT_EQ(balance(), 50);
    // The one event comes from the first purchase; neither the click on the disabled button nor
    // the direct call sends another.
    EXPECT_EQ(sent(Events::UPGRADE_GEAR), 1);
    EXPECT_EQ(price(0), "150");
}

TEST_F(UpgradeTest, AtTheMaximumTheButtonDoesNothing) {
    beforeStart = [this] { speedData->gears.upgradeLevel = 5; };
    // Plenty of coins, so the maximum level is the sole reason for a refusal.
    launch(10000, withBuilding());
    frames(2);
    enter();
    EXPECT_FALSE(rows[2].button->interactable);
    // Selecting the row and calling Upgrade() goes round the disabled button and reaches the
    // controller's own check of the maximum.
    engine::EventSystem::current().setSelectedGameObject(&rows[2].button->sceneObject());
    ui->Upgrade();
    EXPECT_EQ(balance(), 10000);
    EXPECT_EQ(level(2), "5/5");
    EXPECT_EQ(sent(Events::UPGRADE_GEAR), 0);
}

TEST_F(UpgradeTest, UpgradeEventsOutsideTheBuildingAreIgnored) {
    launch(1000, withBuilding());
    frames(2);
    // The row is selected and the balance would cover the price, so being outside the building is
    // what blocks the purchase. The test never calls enter().
    engine::EventSystem::current().setSelectedGameObject(&rows[0].button->sceneObject());
    ui->Upgrade();
    EXPECT_EQ(balance(), 1000);
    EXPECT_EQ(price(0), "100");
}

TEST_F(UpgradeTest, BladeLevelsSwitchModelsThenWidenTheLastOneAndARestartShowsTheSavedWidth) {
    launch(100000, withBuilding());
    frames(2);
    enter();
    // For the first three levels the level is also the index of the one visible model: after the
    // second purchase model 2 is on and the other three are off.
    for (int bought = 1; bought <= 3; ++bought) {
        buy(0);
        for (int m = 0; m < 4; ++m) EXPECT_EQ(bladeModels[static_cast<size_t>(m)]->activeSelf(), m == bought) << bought;
    }
    // The fourth model spins on its two child parts, slowed like the rest of the vehicle inside.
    EXPECT_FLOAT_EQ(bladeModels[3]->transform().getChild(0)->getComponent<ObjectRotator>()->rotateSpeed, 20.0f);
    // Levels four and five have no model of their own. Each adds 1.2 to the last model's x and z
    // scale, giving 1 + 2 * 1.2 = 3.4, while the height stays 1.
    buy(0);
    buy(0);
    // Read earlier, the scale could still include the punch animation.
    seconds(1.0f);  // the punches have ended
    const engine::Vector3 s = bladeModels[3]->transform().localScale();
    EXPECT_NEAR(s.x, 1.0f + 2 * 1.2f, 1e-4f);
    EXPECT_NEAR(s.y, 1.0f, 1e-4f);
    EXPECT_NEAR(s.z, 1.0f + 2 * 1.2f, 1e-4f);
    leave();
    EXPECT_FLOAT_EQ(bladeModels[3]->transform().getChild(0)->getComponent<ObjectRotator>()->rotateSpeed, 100.0f);

    // After a restart the width has to come from the saved level 5 without any purchase being
    // replayed.
    relaunchWith(0);
    EXPECT_TRUE(bladeModels[3]->activeSelf());
    EXPECT_FALSE(bladeModels[0]->activeSelf());
    EXPECT_NEAR(bladeModels[3]->transform().localScale().x, 3.4f, 1e-4f);
    EXPECT_EQ(level(0), "5/6");
}

TEST_F(UpgradeTest, CarriageAndSpeedLevelsApplyAtOnceAndAgainAtTheNextStart) {
    launch(100000, withBuilding());
    frames(2);
    // Filling the stack first makes the outline check below meaningful: capacity grows from 10 to
    // 14, so a stack holding 10 has room again.
    stack->currentCapacity = stack->capacity;  // full
    enter();
    buy(1);
    buy(1);
    buy(2);
    EXPECT_EQ(stack->capacity, 10 + 2 * 2);
    EXPECT_FLOAT_EQ(driver->frontSpeed, 7.0f);
    EXPECT_FLOAT_EQ(driver->currentSpeed, 7.0f);
    EXPECT_TRUE(stack->startOutline);  // no longer full

    relaunchWith(0);
    EXPECT_EQ(stack->capacity, 14);
    EXPECT_FLOAT_EQ(driver->frontSpeed, 7.0f);
    // Two carriage levels make 80 + 20 * 2 = 120, one speed level makes 60 + 30 * 1 = 90.
    EXPECT_EQ(price(1), "120");
    EXPECT_EQ(price(2), "90");
}

TEST_F(UpgradeTest, EnteringAndLeavingRestoresTheSpinAndClosingThePanelReleasesTheCamera) {
    launch(0, withBuilding());
    frames(2);
    ObjectRotator* blade = bladeModels[0]->getComponent<ObjectRotator>();
    // Several visits, because an error in restoring the speed adds up: slowing an already slowed
    // blade to a fifth would give 4 instead of 20.
    for (int visit = 0; visit < 3; ++visit) {
        enter();
        EXPECT_FLOAT_EQ(blade->rotateSpeed, 20.0f);
        leave();
        EXPECT_FLOAT_EQ(blade->rotateSpeed, 100.0f);
    }
    enter();
    // Closing the panel by hand isn't leaving. The panel and camera are released, but the vehicle
    // still stands in the trigger, so the blade stays slow.
    ui->CloseUpgradeUI();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(camera->priority(), UpgradeBuildingController::kCameraPriorityOutside);
    EXPECT_TRUE(building->onBuilding);
    EXPECT_FLOAT_EQ(blade->rotateSpeed, 20.0f);
}

TEST_F(UpgradeTest, TickMarksDivideEachSliderOnceWhateverTheNumberOfBuildings) {
    launch(0, [this] {
        withBuilding()();
        engine::SceneObject& second = make("SecondBuilding");
        second.transform().setPosition({50, 0, 0});
        // This building sells speed as well, so marks added once per building would show up as
        // eight in that row instead of four.
        second.addComponent<UpgradeBuildingController>().upgradeUI = {{Kind::speed, 10, 1, 0, 0}};
    });
    frames(2);
    EXPECT_FALSE(ui->gameJustStarted);
    const auto& ticks = rows[2].info->linesParent->transform();
    // One mark fewer than there are levels: four marks cut the slider into five parts.
    EXPECT_EQ(ticks.childCount(), 4);  // maximum 5
    EXPECT_TRUE(ticks.getChild(0)->sceneObject().activeSelf());  // copies of a hidden template show
    // The padding is a whole number: the width of 203.7 divided by five levels ends up as 40.
    EXPECT_EQ(rows[2].info->linesParent->padding.left, 203 / 5);
    EXPECT_EQ(rows[0].info->linesParent->transform().childCount(), 5);  // maximum 6
}

TEST_F(UpgradeTest, AFailingSaveIsLoggedWithItsFileAndTheValuesInMemoryStay) {
    namespace fs = std::filesystem;
    launch(1000, withBuilding());
    frames(2);
    seconds(1.1f);  // the first preference file is out
    const fs::path prefs = dataDir.path() / "prefs.json";
    const fs::path saves = dataDir.path() / "savedata";
    ASSERT_TRUE(fs::exists(prefs));
    // Both places blocked: a folder where the preference file goes, a file where the save folder goes.
    fs::rename(saves, dataDir.path() / "savedata.kept");
    dataDir.write("savedata", "not a folder");
    fs::remove(prefs);
    // The file inside keeps the folder from being empty, so it can't simply be replaced by a
    // preference file.
    dataDir.write("prefs.json/blocker", "x");

    engine::LogCapture log;
    enter();
    buy(0);
    // Longer than the flush interval, so the preference store tries to write while its path is
    // blocked. Attempts may repeat, hence the lower bounds on the log counts.
    seconds(1.5f);
    EXPECT_GE(log.countContaining("GearData was not saved to '" + (saves / "GearData_3.sdata").string()), 1);
    EXPECT_GE(log.countContaining((dataDir.path() / "prefs.json").string()), 1);
    EXPECT_EQ(balance(), 900);
    EXPECT_EQ(coins->coin, 900);
    EXPECT_EQ(price(0), "150");
    EXPECT_EQ(bladeData->gears.upgradeLevel, 1);

    // Once the way is clear the next saves carry the kept values.
    fs::remove_all(dataDir.path() / "prefs.json");
    fs::remove(saves);
    fs::rename(dataDir.path() / "savedata.kept", saves);
    // Gives the preference store time for another flush; the data files are then saved explicitly
    // before the relaunch reads both.
    seconds(1.5f);
    db->saveGame();
    relaunchWith(0);
    EXPECT_EQ(balance(), 900);
    EXPECT_EQ(price(0), "150");
}

// A purchase saves its row's price step: a step lost from the store after the start (a reset in
// the session) is back after the next purchase, and a later changed authored step stays unused.
TEST_F(UpgradeTest, APurchaseSavesItsRowsPriceStep) {
    launch(1000, withBuilding());
    frames(2);
    engine::Prefs::deleteKey(UpgradeBuildingController::stepKey(0));
    enter();
    buy(0);
    // The fallback of -1 tells a missing key from a stored step.
    EXPECT_EQ(engine::Prefs::getInt(UpgradeBuildingController::stepKey(0), -1), 50);
    leave();
    // The price after one level is 100 + 50 = 150; the authored 70 would make it 170.
    relaunchWith(0, 70);
    EXPECT_EQ(price(0), "150");
}

// Saved values are checked where they come in: a level beyond the maximum, a negative price step.
TEST_F(UpgradeTest, AnOutOfRangeSavedLevelIsClampedToTheMaximumAndNamedWithItsFileAndField) {
    beforeStart = [this] { carriageData->gears.upgradeLevel = 1'000'000'000; };
    engine::LogCapture log;
    launch(0, withBuilding());
    frames(2);
    // The clamp changes the loaded data itself, so capacity and row text both follow from level 5.
    EXPECT_EQ(carriageData->gears.upgradeLevel, 5);
    EXPECT_EQ(stack->capacity, 10 + 5 * 2);  // not 10 + 2e9 wrapped around
    EXPECT_EQ(log.countContaining("savedata/GearData_4.sdata: gears.upgradeLevel = 1000000000"), 1);
    EXPECT_EQ(level(1), "5/5");
}

TEST_F(UpgradeTest, ANegativeSavedPriceStepIsClampedSoThatAPurchaseNeverAddsCoins) {
    // Unclamped, the second price would be 100 - 500 = -400, and charging it would raise the
    // balance from 900 to 1300.
    beforeStart = [] { engine::Prefs::setInt(UpgradeBuildingController::stepKey(0), -500); };
    engine::LogCapture log;
    launch(1000, withBuilding());
    frames(2);
    enter();
    buy(0);
    buy(0);
    EXPECT_EQ(balance(), 800);  // 100 twice, the step taken as 0
    EXPECT_EQ(price(0), "100");
    // The corrected step is also written back, replacing the negative one in the store.
    EXPECT_EQ(engine::Prefs::getInt(UpgradeBuildingController::stepKey(0)), 0);
    EXPECT_EQ(log.countContaining("prefs.json: UPGRADE_INCREASE_VALUE_0 = -500"), 1);
}

}  // namespace
}  // namespace economy_test
