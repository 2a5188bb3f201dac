// Where the agent stands: its height above the ground and whether it is on the ground, for a
// warp, the first frame, a move stopped at an edge, a refused move and a frame without a move. A
// 10 x 10 ramp (layer 14) rising 0.2 per unit along X.

#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using engine::NavMeshAgent;
using engine::Vector3;

namespace {

class NavMeshAgentGroundTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override {
        engine::SceneObject& ground = rt->createObject("Ground");
        ground.setLayer(14);
        ground.addComponent<engine::MeshCollider>().setHeightFunction([](float x, float) { return 0.2f * x; },
                                                                      {10, 10}, 10, 10);
        frames(1);
    }
    NavMeshAgent& makeAgent(const Vector3& at, float baseOffset) {
        engine::SceneObject& body = rt->createObject("Agent");
        body.transform().setPosition(at);
        auto& a = body.addComponent<NavMeshAgent>();
        a.walkableMask = 1 << 14;
        a.baseOffset = baseOffset;
        return a;
    }
};

TEST_F(NavMeshAgentGroundTest, AWarpAndTheFirstFramePlaceTheOriginBaseOffsetAboveTheGround) {
    NavMeshAgent& agent = makeAgent({2, 0.8f, 1}, 0.25f);
    frames(1);  // the first look places it
    EXPECT_NEAR(agent.transform().position().y, 0.4f + 0.25f, 1e-4f);
    EXPECT_TRUE(agent.warp({3, 1.5f, -2}));
    testing_support::expectNear(agent.transform().position(), {3, 0.6f + 0.25f, -2}, 1e-4f);
    frames(1);
    EXPECT_NEAR(agent.transform().position().y, 0.85f, 1e-4f);
}

TEST_F(NavMeshAgentGroundTest, StandingStillOrRefusedAMoveItStaysOnTheGround) {
    NavMeshAgent& agent = makeAgent({0, 0, 4.2f}, 0);
    engine::Transform& t = agent.transform();
    frames(1);
    ASSERT_TRUE(agent.isOnNavMesh());
    frames(3);  // no move
    EXPECT_TRUE(agent.isOnNavMesh());
    // Straight off the edge at z = 5: it stops at the edge (its radius short of it), on the ground.
    t.setPosition(t.position() + Vector3(0, 0, 2));
    frames(1);
    const float edge = t.position().z;
    EXPECT_GT(edge, 4.2f + 1e-3f);
    EXPECT_LE(edge, 4.5f + 1e-4f);
    EXPECT_TRUE(agent.isOnNavMesh());
    // On at the edge: none of the move fits, so it is refused, and the agent is still on the ground.
    t.setPosition(t.position() + Vector3(0, 0, 2));
    frames(1);
    EXPECT_NEAR(t.position().z, edge, 1e-4f);
    EXPECT_TRUE(agent.isOnNavMesh());

    // Warped off the ground: not on it, and a frame without a move does not change that.
    EXPECT_FALSE(agent.warp({20, 0, 0}));
    frames(1);
    EXPECT_FALSE(agent.isOnNavMesh());
}

}  // namespace
