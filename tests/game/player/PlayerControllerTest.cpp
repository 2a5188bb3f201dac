// The vehicle of the harvest field steered through its joystick, frame by frame.

#include "game/player/PlayerController.h"

#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Joystick.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/LayerMasks.h"
#include "game/harvest/ProceduralTerrain.h"
#include "game/player/ObjectRotator.h"
#include "tests/game/harvest/HarvestField.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using engine::Vector3;
using harvest_test::HarvestField;
namespace math = engine::math;

namespace {

class PlayerControllerTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override {
        field.load(*rt);
        vehicle = &field.vehicle->transform();
        player = field.player;
        // Clear ground: nothing to cut or to run into.
        for (HairCut* t : field.tufts) engine::destroyImmediate(t->sceneObject());
    }
    void place(const Vector3& at, float yaw) {
        vehicle->setPositionAndRotation(at, math::euler(0, yaw, 0));
        frames(1);
    }
    float yaw() const { return vehicle->eulerAngles().y; }
    // A flat field: turns are then turns about the vertical only.
    void flatten() {
        auto* terrain = rt->find("Ground")->getComponent<ProceduralTerrain>();
        terrain->hillHeight = 0;
        terrain->rebuild();
    }
    void stop(bool b) {
        Telvo::Event<bool> e(Events::STOP_PLAYER, b);
        Telvo::TelvoExtensions::dispatchEvent(*player, e);
    }

    HarvestField field;
    engine::Transform* vehicle = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(PlayerControllerTest, TurnsAtMostRotateSpeedPerFrameAndDrivesACurve) {
    flatten();
    place({0, 0, 6}, 180);  // facing world -Z, up on the screen
    field.steer({0, -1});   // down on the screen: world +Z, straight behind
    float previous = yaw();
    int frames_ = 0;
    Vector3 start = vehicle->position();
    while (math::angle(vehicle->forward(), {0, 0, 1}) > 0.5f && frames_ < 100) {
        frames(1);
        const float turned = std::fabs(math::deltaAngle(previous, yaw()));
        EXPECT_LE(turned, player->rotateSpeed + 1e-3f) << "frame " << frames_;
        previous = yaw();
        ++frames_;
    }
    EXPECT_NEAR(frames_, 180.0f / player->rotateSpeed, 2.0f);
    // It kept driving along its facing: a half circle that ends beside where it began.
    const Vector3 end = vehicle->position();
    EXPECT_GT(std::fabs(end.x - start.x), 2.0f);
    EXPECT_LT(std::fabs(end.z - start.z), 1.5f);
}

TEST_F(PlayerControllerTest, TurnAndDistanceDoNotDependOnTheFrameRate) {
    struct Run {
        float turned, distance;
    };
    flatten();
    auto run = [&](float dt, float seconds) {
        place({0, 0, 6}, 180);
        field.steer({1, 0});  // right on the screen: world -X, a quarter turn away
        frames(1, 1.0f / 60);
        const float y0 = yaw();
        Run r{0, 0};
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            const Vector3 before = vehicle->position();
            frames(1, dt);
            r.distance += math::distance(before, vehicle->position());
        }
        r.turned = std::fabs(math::deltaAngle(y0, yaw()));
        field.release();
        frames(1, dt);
        return r;
    };
    const Run at60 = run(1.0f / 60, 0.1f);
    EXPECT_NEAR(at60.turned, 6 * player->rotateSpeed, 0.01f);  // rotateSpeed is a 60 Hz frame's turn
    EXPECT_NEAR(at60.distance, player->frontSpeed * 0.1f, 1e-3f);
    for (const float dt : {1.0f / 120, 1.0f / 20, 1.0f / 10}) {
        SCOPED_TRACE(dt);
        const Run r = run(dt, 0.1f);
        EXPECT_NEAR(r.turned, at60.turned, 0.05f);
        EXPECT_NEAR(r.distance, at60.distance, 0.02f);  // the chord of a slightly longer arc
    }
    // A frame that stalled for a third of a second is no jump: it drives kMaxFrameSeconds at most.
    const Run stalled = run(1.0f / 3, 1.0f / 3);
    EXPECT_LE(stalled.distance, player->frontSpeed * PlayerController::kMaxFrameSeconds + 1e-3f);
    EXPECT_GT(stalled.distance, 0.0f);
}

TEST_F(PlayerControllerTest, NoInputLeavesTheVehicleWhereItIsAndStopsTheWheel) {
    auto* wheel = player->whellRotator.get();
    ASSERT_NE(wheel, nullptr);
    for (const char* how : {"released", "joystick inactive"}) {
        SCOPED_TRACE(how);
        place({0, 0, 6}, 180);
        field.steer({1, 1});
        frames(5);
        EXPECT_TRUE(wheel->enabled());
        if (std::string(how) == "released")
            field.release();
        else
            player->joystick->sceneObject().setActive(false);
        frames(1);
        const Vector3 at = vehicle->position();
        frames(20);
        testing_support::expectNear(vehicle->position(), at, 1e-5f);
        EXPECT_FALSE(wheel->enabled());
        EXPECT_EQ(player->horizontal, 0.0f);
        player->joystick->sceneObject().setActive(true);
        field.release();
        frames(1);
    }
}

TEST_F(PlayerControllerTest, TiltsToTheSlopeUnderTheProbeAndStaysOnTheGround) {
    // On the side of a hill the ground is tilted.
    place({4, 0, 4}, 90);
    field.steer({-1, 0});  // left on the screen: world +X, the way it faces
    for (int i = 0; i < 20; ++i) {
        frames(1);
        // After each frame the vehicle's up axis is the ground's normal where the probe hit.
        const auto ground = engine::Physics::raycast(
            engine::Ray(player->prev_Pos + Vector3(0, 1, 0), {0, -1, 0}), 2, LayerMasks::TERRAIN);
        ASSERT_TRUE(ground);
        EXPECT_GT(math::angle(ground->normal, math::kUp), 3.0f);
        EXPECT_LT(math::angle(vehicle->up(), ground->normal), 0.1f) << "frame " << i;
    }
    const auto below = engine::Physics::raycast(
        engine::Ray(vehicle->position() + Vector3(0, 3, 0), {0, -1, 0}), 20, LayerMasks::TERRAIN);
    ASSERT_TRUE(below);
    EXPECT_NEAR(vehicle->position().y, below->point.y, 1e-3f);  // the agent keeps it on the ground
}

TEST_F(PlayerControllerTest, WithoutGroundAheadTheFramesMoveIsTakenBack) {
    // The field ends at x = -20. Without the agent the stop is seen as the controller makes it.
    field.vehicle->getComponent<engine::NavMeshAgent>()->setEnabled(false);
    place({-16, 0, 0}, -90);  // facing world -X
    field.steer({1, 0});      // right on the screen: world -X
    bool stopped = false;
    for (int i = 0; i < 120; ++i) {
        const Vector3 before = vehicle->position();
        frames(1);
        const Vector3 now = vehicle->position();
        // Never pushed back or sideways, never past the point where the probe leaves the ground.
        EXPECT_LE(now.x, before.x + 1e-5f) << "frame " << i;
        EXPECT_NEAR(now.z, 0.0f, 1e-4f) << "frame " << i;
        EXPECT_GT(now.x - player->raycastFrontOffset, -20.0f - player->frontSpeed / 60.0f) << "frame " << i;
        stopped = stopped || now == before;
    }
    EXPECT_TRUE(stopped) << "the vehicle drove off the edge";
}

TEST_F(PlayerControllerTest, ABarrierPushesTheVehicleBackUnlessATuftHoldsIt) {
    engine::SceneObject* barrier = rt->find("Barrier");
    ASSERT_NE(barrier, nullptr);
    field.vehicle->getComponent<engine::NavMeshAgent>()->setEnabled(false);  // the push alone
    const Vector3 b = barrier->transform().position();
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held by a tuft" : "driving");
        place({b.x, 0, b.z}, 90);  // inside the barrier, facing world +X, no input
        stop(held);
        const Vector3 at = vehicle->position();
        const int steps = 10;
        rt->step(steps, engine::Time::fixedDeltaTime());
        const float pushed = math::distance(at, vehicle->position());
        // One push per physics step, however many of the vehicle's colliders are inside.
        EXPECT_NEAR(pushed, held ? 0.0f : player->frontSpeed * engine::Time::fixedDeltaTime() * steps, 0.01f);
        stop(false);
    }
}

TEST_F(PlayerControllerTest, StopPlayerKeepsNoCountAndTheSpeedUpgradeReleasesAStop) {
    stop(true);
    EXPECT_EQ(player->currentSpeed, 0.0f);
    EXPECT_TRUE(player->isPlayerStopped);
    stop(true);
    stop(false);
    EXPECT_EQ(player->currentSpeed, player->frontSpeed);
    EXPECT_FALSE(player->isPlayerStopped);
    stop(true);
    player->frontSpeed += 2;
    player->UpdateSpeed();
    EXPECT_EQ(player->currentSpeed, player->frontSpeed);

    player->setEnabled(false);  // no listener while disabled
    stop(true);
    EXPECT_EQ(player->currentSpeed, player->frontSpeed);
}

}  // namespace
