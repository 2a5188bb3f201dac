// An agent on a 10 x 10 walkable patch (layer 14) beside a box on another layer.

#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using engine::NavMeshAgent;
using engine::Vector3;
namespace math = engine::math;

namespace {

class NavMeshAgentTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override {
        engine::SceneObject& ground = rt->createObject("Ground");
        ground.setLayer(14);
        // A ramp: rises 0.2 per unit along X.
        ground.addComponent<engine::MeshCollider>().setHeightFunction([](float x, float) { return 0.2f * x; },
                                                                      {10, 10}, 10, 10);
        engine::SceneObject& rock = rt->createObject("Rock");  // not walkable: layer 0
        rock.transform().setPosition({0, 0, 8});
        rock.addComponent<engine::BoxCollider>().setSize({10, 1, 4});
        engine::SceneObject& body = rt->createObject("Agent");
        agent = &body.addComponent<NavMeshAgent>();
        agent->walkableMask = 1 << 14;
        agent->radius = 0.5f;
        t = &body.transform();
        frames(1);
    }
    void moveBy(const Vector3& d) {
        t->setPosition(t->position() + d);
        frames(1);
    }
    NavMeshAgent* agent = nullptr;
    engine::Transform* t = nullptr;
};

TEST_F(NavMeshAgentTest, MovesOnTheWalkableGroundFollowItsHeight) {
    EXPECT_TRUE(agent->isOnNavMesh());
    agent->baseOffset = 0.1f;
    moveBy({2, 0, 1});
    testing_support::expectNear(t->position(), {2, 0.4f + 0.1f, 1}, 1e-4f);
    testing_support::expectNear(agent->velocity(), Vector3(2, 0, 1) * 60.0f, 1e-2f);
    moveBy({0, 3, 0});  // lifted by code: put back on the ground
    EXPECT_NEAR(t->position().y, 0.5f, 1e-4f);
}

TEST_F(NavMeshAgentTest, AtTheEdgeItSlidesAlongAndNeverLeavesTheWalkableArea) {
    t->setPosition({0, 0, 4.2f});
    frames(1);
    moveBy({0.3f, 0, 0.6f});  // out over the edge at z = 5: only the X part is kept
    testing_support::expectNear(t->position(), {0.3f, 0.06f, 4.2f}, 1e-4f);
    moveBy({0, 0, 1.0f});  // straight out onto the rock: refused
    testing_support::expectNear(t->position(), {0.3f, 0.06f, 4.2f}, 1e-4f);
    EXPECT_EQ(agent->velocity(), Vector3(0));
    // Within the radius of the edge is not walkable either.
    moveBy({0, 0, 0.45f});
    EXPECT_NEAR(t->position().z, 4.2f, 1e-4f);

    agent->setEnabled(false);  // a disabled agent leaves the object alone
    moveBy({0, 0, 3});
    EXPECT_NEAR(t->position().z, 7.2f, 1e-4f);
}

TEST_F(NavMeshAgentTest, TheRotationSwitchesDecideWhoOrientsTheObject) {
    struct Case {
        bool updateRotation, updateUpAxis;
    };
    const auto tilted = math::euler(20, 0, 0);
    for (const Case c : {Case{true, true}, Case{false, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "updateRotation " << c.updateRotation << " updateUpAxis " << c.updateUpAxis);
        agent->updateRotation = c.updateRotation;
        agent->updateUpAxis = c.updateUpAxis;
        t->setPositionAndRotation({0, 0, 0}, tilted);
        frames(1);
        moveBy({1, 0, 0});  // along +X, the object faces +Z tilted forward
        const Vector3 facing(t->forward().x, 0, t->forward().z);
        if (c.updateRotation)
            EXPECT_LT(math::angle(facing, {1, 0, 0}), 0.01f);
        else
            EXPECT_LT(math::angle(facing, {0, 0, 1}), 0.01f);
        if (c.updateUpAxis)
            EXPECT_LT(math::angle(t->up(), math::kUp), 0.01f);
        else
            EXPECT_NEAR(math::angle(t->up(), math::kUp), 20.0f, 0.01f);
    }
}

}  // namespace
