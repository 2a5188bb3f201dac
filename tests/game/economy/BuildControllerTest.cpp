/*
 * Drives a vehicle with stacked blocks onto a building site and checks the delivery pace, the
 * completion steps, the camera priority and what is saved. The site counts its remaining cost down
 * in buildingInfo, and the counter, the model's material and the record in buildingData follow
 * from it. The manager links sites to saved records by id, both when loading and when saving.
 * Setup callbacks put records into buildingData before the site starts, because that is when they
 * are matched. Leaving the site or completing it sends the save event.
 */
#include "game/economy/BuildController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/economy/BuildManager.h"
#include "game/economy/BuildingData.h"
#include "game/flow/Database.h"
#include "game/flow/Events.h"
#include "game/harvest/StackController.h"
#include "tests/game/economy/EconomyWorld.h"

#include <gtest/gtest.h>

namespace economy_test {
namespace {

class BuildControllerTest : public EconomyWorld {
protected:
    // A site 20 units ahead needing `cost` blocks (id 7); the manager is made after the site, so
    // the site would start first if it did not ask the manager to load.
    std::function<void()> withSite(std::int32_t cost) {
        // Running the callback refills the pointers below, so after a relaunch they refer to the
        // new world and values read through them are not left over from the old one.
        return [this, cost] {
            engine::SceneObject& o = make("Site");
            o.transform().setPosition({0, 0, 20});
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setSize({6, 4, 6});
            box.setIsTrigger(true);
            model = &make("Model", &o.transform());
            model->addComponent<engine::MeshRenderer>();
            marker = &make("Marker", &o.transform());
            counter = &make("Counter", &o.transform()).addComponent<engine::WorldText>();
            cam = &make("Cam", &o.transform()).addComponent<engine::VirtualCamera>();
            cam->setPriority(1);
            site = &o.addComponent<BuildController>();
            // The values are the id, the full cost, the cost still to pay and the progress from 0
            // to 1. The third counts down: 6 left of 10 shows as "4/10" on the counter.
            site->buildingInfo = BuildingInfo{7, cost, cost, 0.0f};
            site->buildingMainModel.reset(model);
            site->triggerAreaModel.reset(marker);
            site->buildingUI.reset(counter);
            manager = &make("Buildings").addComponent<BuildManager>();
            manager->data.reset(buildingData);
        };
    }
    // The material value runs opposite to buildingAplha: 1 for an untouched site, 0 for a finished
    // one. A record with progress 0.4 gives 0.6 here.
    float alpha() const { return model->getComponent<engine::MeshRenderer>()->material().getFloat(BuildController::kAlphaParameter); }

    BuildController* site = nullptr;
    BuildManager* manager = nullptr;
    engine::SceneObject* model = nullptr;
    engine::SceneObject* marker = nullptr;
    engine::WorldText* counter = nullptr;
    engine::VirtualCamera* cam = nullptr;
};

TEST_F(BuildControllerTest, ABlockEveryFifthOfASecondUntilTheStackRunsDryThenTheCameraWaitsForTheVehicle) {
    launch(0, withSite(5));
    stackBlocks(3);
    frames(2);
    EXPECT_EQ(counter->getText(), "0/5");
    driveTo(0, 0, 20);
    frames(2);
    // The first block is taken on arrival, without waiting for an interval, so 5 is already down
    // to 4.
    EXPECT_EQ(site->buildingInfo.buildingCurrentCost, 4);
    EXPECT_EQ(cam->priority(), BuildController::kCameraPriorityInside);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 1.0f);
    frames(12);  // 0.2 s
    EXPECT_EQ(site->buildingInfo.buildingCurrentCost, 3);
    frames(12);
    EXPECT_EQ(counter->getText(), "3/5");
    // Three of five blocks are delivered, a progress of 0.6.
    EXPECT_FLOAT_EQ(alpha(), 1.0f - 0.6f);
    EXPECT_TRUE(stack->stackedHair.empty());
    // Running out of blocks does not release the camera. It stays on the site until the vehicle
    // leaves, however long that takes within this second.
    seconds(1.0f);
    EXPECT_EQ(cam->priority(), BuildController::kCameraPriorityInside);
    // The record is already up to date although the save event is sent later, on leaving.
    ASSERT_EQ(buildingData->buildingInfos.size(), 1u);
    EXPECT_EQ(buildingData->buildingInfos[0].buildingCurrentCost, 2);

    driveTo(0, 0, -20);
    frames(2);
    EXPECT_EQ(cam->priority(), BuildController::kCameraPriorityOutside);
    EXPECT_EQ(sent(Events::SAVE_BUILDING_DATA), 1);
}

TEST_F(BuildControllerTest, TheBuildingCompletesKeepsTheSurplusAndIsStillBuiltAfterARelaunch) {
    launch(0, withSite(2));
    stackBlocks(4);
    frames(2);
    driveTo(0, 0, 20);
    // The second block arrives about 12 frames after the first, so at frame 14 the cost is paid
    // but the completion steps, one interval later, have not run. That is why the counter is still
    // visible.
    frames(14);
    EXPECT_EQ(counter->getText(), "2/2");
    EXPECT_TRUE(counter->sceneObject().activeSelf());
    frames(12);  // one interval later the completion steps run
    EXPECT_FALSE(counter->sceneObject().activeSelf());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
    EXPECT_EQ(stack->stackedHair.size(), 2u);
    // The camera holds on the finished building for about two seconds although the vehicle never
    // leaves. The checks at 1.9 and 2.1 seconds bracket that moment, and the save event comes no
    // earlier than the release.
    seconds(1.9f);
    EXPECT_EQ(cam->priority(), BuildController::kCameraPriorityInside);
    EXPECT_EQ(sent(Events::SAVE_BUILDING_DATA), 0);
    seconds(0.2f);
    EXPECT_EQ(cam->priority(), BuildController::kCameraPriorityOutside);
    EXPECT_FALSE(site->getComponent<engine::BoxCollider>()->enabled());
    // The completion's own; the exit the physics reports for the switched-off trigger has no
    // change to report.
    seconds(0.5f);
    EXPECT_EQ(sent(Events::SAVE_BUILDING_DATA), 1);
    EXPECT_NE(testing_support::readFile(Telvo::BaseDatabase::saveFolder() + "BuildingData_2.sdata")
                  .find("\"buildingCurrentCost\":0"),
              std::string::npos);

    // The setup again authors a site with 2 blocks to pay, so the finished state checked below can
    // only come from the saved file.
    relaunch(0, withSite(2));
    stackBlocks(1);
    frames(2);
    EXPECT_FLOAT_EQ(site->buildingInfo.buildingAplha, 1.0f);
    EXPECT_FALSE(counter->sceneObject().activeSelf());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(site->getComponent<engine::BoxCollider>()->enabled());
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
    driveTo(0, 0, 20);
    frames(30);
    EXPECT_EQ(stack->stackedHair.size(), 1u);  // a finished site takes nothing
}

TEST_F(BuildControllerTest, SavedRecordsMatchSitesByIdAndUnmatchedOnesAreDroppedAtTheNextSave) {
    launch(0, [this] {
        withSite(10)();
        // Id 9 has no site, and id 7 appears twice with different progress. The list is filled
        // inside the callback so that it is in place when the manager loads.
        buildingData->buildingInfos = {{9, 3, 0, 1.0f}, {7, 10, 8, 0.2f}, {7, 10, 6, 0.4f}};
    });
    frames(2);
    EXPECT_EQ(counter->getText(), "4/10");  // the last record of id 7
    EXPECT_FLOAT_EQ(alpha(), 0.6f);
    // Saving rebuilds the list from the managed sites: three records become one, with the 6 still
    // to pay that the site loaded.
    manager->SaveBuildingData();
    ASSERT_EQ(buildingData->buildingInfos.size(), 1u);
    EXPECT_EQ(buildingData->buildingInfos[0].buildingID, 7);
    EXPECT_EQ(buildingData->buildingInfos[0].buildingCurrentCost, 6);
}

TEST_F(BuildControllerTest, AResetBuildingRestartsAndTheRestartIsWhatTheNextSaveStores) {
    launch(0, [this] {
        withSite(10)();
        // A finished record, nothing left to pay. Without the reset flag the site would load as
        // built, with its trigger switched off.
        buildingData->buildingInfos = {{7, 10, 0, 1.0f}};
        site->resetBuilding = true;
    });
    frames(2);
    EXPECT_EQ(counter->getText(), "0/10");
    EXPECT_TRUE(site->getComponent<engine::BoxCollider>()->enabled());
    // The asset holds the live record at once: the store's next save writes the restart.
    ASSERT_EQ(buildingData->buildingInfos.size(), 1u);
    EXPECT_EQ(buildingData->buildingInfos[0].buildingCurrentCost, 10);
}

TEST_F(BuildControllerTest, ASiteOnAPieceThatOpensLaterIsManagedAndItsProgressSurvivesARelaunch) {
    // The site stands on a closed piece: inactive when the level starts.
    auto onClosedPiece = [this] {
        engine::SceneObject& piece = make("Piece");
        withSite(5)();
        // The site is built at its usual place and then moved under the piece, keeping its world
        // position, so driveTo(0, 0, 20) still reaches it.
        site->sceneObject().transform().setParent(&piece.transform(), true);
        // Closing the piece comes last, inside the callback, so the site is inactive before its
        // first frame. The manager is not under the piece and stays active, which lets it load the
        // site's record.
        piece.setActive(false);
    };
    launch(0, onClosedPiece);
    stackBlocks(3);
    frames(2);
    site->sceneObject().transform().parent()->sceneObject().setActive(true);  // the piece opens
    frames(1);
    driveTo(0, 0, 20);
    // Blocks go at about frames 1, 13 and 25, so 40 frames use up all three and leave 2 of 5 to
    // pay. The site stays unfinished, and the one save event comes from driving off.
    frames(40);
    driveTo(0, 0, -20);
    frames(2);
    EXPECT_EQ(site->buildingInfo.buildingCurrentCost, 2);
    ASSERT_EQ(buildingData->buildingInfos.size(), 1u);
    EXPECT_EQ(buildingData->buildingInfos[0].buildingCurrentCost, 2);
    EXPECT_EQ(sent(Events::SAVE_BUILDING_DATA), 1);

    relaunch(0, onClosedPiece);
    frames(2);
    EXPECT_EQ(site->buildingInfo.buildingCurrentCost, 2);  // loaded while the piece is still closed
    site->sceneObject().transform().parent()->sceneObject().setActive(true);
    frames(1);
    // Opening the piece must not put the authored cost back: 5 - 2 gives "3/5".
    EXPECT_EQ(counter->getText(), "3/5");
}

TEST_F(BuildControllerTest, SavedRecordsOutOfRangeAreClampedWithTheFileAndFieldNamed) {
    // Capturing starts before the launch because the messages are written while the records load.
    engine::LogCapture log;
    launch(0, [this] {
        withSite(10)();
        // Both values are out of range, one below 0 and one above 1, and each is pulled to its
        // nearest limit.
        buildingData->buildingInfos = {{7, 10, -4, 1.5f}};
    });
    frames(2);
    EXPECT_EQ(site->buildingInfo.buildingCurrentCost, 0);
    EXPECT_FLOAT_EQ(site->buildingInfo.buildingAplha, 1.0f);
    // The number in brackets is the building's id, not its position in the list: this record is
    // the first entry. A count of exactly 1 also rules out repeated messages.
    EXPECT_EQ(log.countContaining("BuildingData_2.sdata: buildingInfos[7].buildingCurrentCost = -4"), 1);
    EXPECT_EQ(log.countContaining("buildingInfos[7].buildingAplha"), 1);
}

}  // namespace
}  // namespace economy_test
