// A pass of play on the harvest field: the vehicle drives into the tufts, is held while each is
// cut, drives on, and the pieces it cut land and end up as blocks in the stack's slots.

#include "tests/game/harvest/HarvestField.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/harvest/GroundTouchCheck.h"

#include <gtest/gtest.h>

using harvest_test::HarvestField;
using testing_support::RuntimeTest;

namespace {

using HarvestFieldTest = RuntimeTest;

TEST_F(HarvestFieldTest, TheVehicleIsHeldWhileATuftIsCutAndTheCutHairEndsUpInTheStack) {
    engine::LogCapture log;
    HarvestField f;
    f.load(*rt);
    ASSERT_GE(f.tufts.size(), 10u);
    std::vector<engine::Ref<HairCut>> tufts(f.tufts.begin(), f.tufts.end());

    // Up on the screen: toward world -Z, through the tufts in front of the vehicle.
    f.steer({0, 1});
    int stoppedFrames = 0, movedWhileStopped = 0, framesDrivenAfterStop = 0;
    engine::Vector3 last = f.vehicle->transform().position();
    bool wasStopped = false;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        const engine::Vector3 now = f.vehicle->transform().position();
        const float moved = engine::math::magnitude(engine::Vector3(now.x - last.x, 0, now.z - last.z));
        if (f.player->isPlayerStopped) {
            ++stoppedFrames;
            // Held from the frame after the stop; the stop itself may come mid-frame.
            if (wasStopped && moved > 1e-4f) ++movedWhileStopped;
        } else if (stoppedFrames > 0 && moved > 0) {
            ++framesDrivenAfterStop;
        }
        wasStopped = f.player->isPlayerStopped;
        last = now;
    }
    EXPECT_GT(stoppedFrames, 5);
    EXPECT_EQ(movedWhileStopped, 0);
    EXPECT_GT(framesDrivenAfterStop, 5);
    int cut = 0;  // one-shot tufts are gone or going; regrowing ones stand without their collider
    for (const auto& t : tufts)
        if (!t || t->sceneObject().isPendingDestroy() || !t->getComponent<engine::Collider>()->enabled())
            ++cut;
    EXPECT_GE(cut, 2);

    // Stand still and let the thrown pieces land next to the vehicle and be picked up, until every
    // piece offered is laid on the carriage (the last ones cut may still be in the air).
    f.release();
    frames(180);
    for (int i = 0; i < 120 && f.stack->currentCapacity != static_cast<int>(f.stack->stackedHair.size()); ++i)
        frames(1);
    const auto& blocks = f.stack->stackedHair;
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(f.stack->currentCapacity, static_cast<int>(blocks.size()));
    for (size_t k = 0; k < blocks.size(); ++k) {
        ASSERT_TRUE(blocks[k]);
        EXPECT_EQ(blocks[k]->tag(), "StackedHair");
        EXPECT_EQ(blocks[k]->transform().parent(), &f.stack->transform());
        const int column = static_cast<int>(k) % f.stack->columnCapacity;
        const int lineNo = static_cast<int>(k) / f.stack->columnCapacity + 1;
        testing_support::expectNear(blocks[k]->transform().localPosition(),
                                    f.stack->slotPosition(column, lineNo), 1e-4f);
    }
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
}

}  // namespace
