// The saved list of standing tufts: kept across launches on one data folder, committed with the
// sale that changes it (a quit right after the sale included), and batched during a run of sales.

#include "tests/game/harvest/HarvestField.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/harvest/HairData.h"
#include "game/harvest/HairDataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

using harvest_test::HarvestField;

namespace {

// Builds on the plain gtest fixture because each test makes its own runtimes. The temporary folder
// belongs to the fixture, so it outlives them and carries the save file from one launch to the
// next.
class HairDataManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Runtime> launch() {
        engine::RuntimeOptions o;
        o.assetsDir = testing_support::assetsDir();
        o.dataDir = data.path();
        return std::make_unique<engine::Runtime>(o);
    }
    std::filesystem::path hairFile() const { return data.path() / "savedata" / "HairData_1.sdata"; }
    // Reads the tufts that really exist in the scene, not the manager's list, so the two can be
    // checked against each other. Ids are used because they still mean something after the runtime
    // and its objects are gone.
    static std::set<engine::InstanceId> standingIds(engine::Runtime& rt) {
        std::set<engine::InstanceId> ids;
        for (HairCut* t : rt.findObjectsOfType<HairCut>()) ids.insert(t->sceneObject().instanceId());
        return ids;
    }
    testing_support::TempDir data;
};

TEST_F(HairDataManagerTest, OneShotTuftsSoldOffStayGoneAtTheNextLaunchEvenWhenTheGameQuitsRightAfter) {
    std::set<engine::InstanceId> all, sold;
    {
        auto rt = launch();
        HarvestField f;
        f.load(*rt);
        all = standingIds(*rt);
        HairDataManager* manager = HairDataManager::instance();
        ASSERT_NE(manager, nullptr);
        manager->initialize();  // first start: every tuft is listed and saved
        EXPECT_FALSE(manager->hairData->hairsLoadFirstTime);
        EXPECT_EQ(std::set<engine::InstanceId>(manager->hairData->currentHairs.begin(),
                                               manager->hairData->currentHairs.end()),
                  all);
        ASSERT_TRUE(std::filesystem::exists(hairFile()));

        // Cut, pick up and sell.
        f.steer({0, 1});
        rt->step(90);
        f.release();
        rt->step(180);
        sold.insert(f.stack->idList.begin(), f.stack->idList.end());
        ASSERT_FALSE(sold.empty());
        engine::SceneObject& shop = rt->createObject("Shop");
        rt->step(90);  // past the flush interval: the quit below is the first chance to commit
        while (!f.stack->stackedHair.empty()) f.stack->UnStackHair(shop.transform());
        rt->quit();
    }
    {
        auto rt = launch();
        HarvestField f;
        f.load(*rt);
        EXPECT_EQ(standingIds(*rt), all);  // the scene brings every tuft, with the same ids
        HairDataManager::instance()->initialize();
        rt->step(1);
        std::set<engine::InstanceId> expected;
        std::set_difference(all.begin(), all.end(), sold.begin(), sold.end(),
                            std::inserter(expected, expected.end()));
        EXPECT_EQ(standingIds(*rt), expected);
    }
}

TEST_F(HairDataManagerTest, ARunOfRemovalsIsCommittedNoMoreOftenThanTheFlushIntervalAndTheLastWithinIt) {
    auto rt = launch();
    HarvestField f;
    f.load(*rt);
    HairDataManager* manager = HairDataManager::instance();
    manager->initialize();
    const auto ids = manager->hairData->currentHairs;
    ASSERT_GE(ids.size(), 5u);
    const auto firstSave = testing_support::readFile(hairFile());

    rt->step(90);  // the first save is past the flush interval
    std::string seen = firstSave;
    std::vector<int> savedAt;  // frames
    for (int frame = 0; frame < 400; ++frame) {
        if (frame % 30 == 0 && frame / 30 < 5) manager->RemoveHair(ids[static_cast<size_t>(frame / 30)]);
        rt->step(1);
        const std::string now = testing_support::readFile(hairFile());
        if (now != seen) {
            savedAt.push_back(frame);
            seen = now;
        }
    }
    // Five removals 0.5 s apart: the first goes out with its frame, the rest once a second.
    ASSERT_EQ(savedAt, (std::vector<int>{0, 60, 120}));
    EXPECT_EQ(manager->hairData->currentHairs.size(), ids.size() - 5);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(seen.find(std::to_string(ids[i])), std::string::npos);
}

}  // namespace
