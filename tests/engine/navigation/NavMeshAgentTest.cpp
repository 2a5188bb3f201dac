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
    // Out over the edge at z = 5: up to the edge (the radius short of it), then all of the X part,
    // as a run of short steps would.
    moveBy({0.3f, 0, 0.6f});
    EXPECT_NEAR(t->position().x, 0.3f, 1e-4f);
    EXPECT_NEAR(t->position().y, 0.06f, 1e-4f);
    EXPECT_LE(t->position().z, 4.5f + 1e-4f);
    EXPECT_GT(t->position().z, 4.5f - 0.6f / 32);
    moveBy({0, 0, 1.0f});  // straight out onto the rock: only up to the radius from the edge
    EXPECT_LE(t->position().z, 4.5f);
    EXPECT_GT(t->position().z, 4.5f - 1.0f / 32);
    EXPECT_NEAR(t->position().x, 0.3f, 1e-5f);
    moveBy({0, 0, 0.2f});  // never past that, however small the step
    EXPECT_LE(t->position().z, 4.5f);
    const float atEdge = t->position().z;

    agent->setEnabled(false);  // a disabled agent leaves the object alone
    moveBy({0, 0, 3});
    EXPECT_NEAR(t->position().z, atEdge + 3, 1e-4f);
}

TEST_F(NavMeshAgentTest, AFootprintKeepsEveryCornerOnTheGroundAndATurnThatWouldNotFitIsUndone) {
    // A 1 x 3 object whose plan reaches 2 ahead of its origin and 1 behind.
    agent->radius = 0;
    agent->footprint = {1, 0, 3};
    agent->footprintCenter = {0, 0, 0.5f};
    agent->updateRotation = false;
    t->setPosition({0, 0, 2});
    frames(1);
    for (int i = 0; i < 40; ++i) moveBy({0, 0, 0.1f});  // toward the edge at z = 5
    EXPECT_LE(t->position().z, 3.0f + 1e-4f);              // its front stops at the edge
    EXPECT_GT(t->position().z, 3.0f - 0.1f);
    // Lying along the edge (facing +X), a turn on the spot to face the edge would put its front
    // 1.5 past it: the turn is undone. A turn that fits stays.
    t->setRotation(math::euler(0, 90, 0));
    agent->warp({0, 0, 4.3f});
    const engine::Quaternion along = t->rotation();
    t->setRotation(math::euler(0, 0, 0));
    frames(1);
    EXPECT_LT(math::angle(t->rotation(), along), 1e-3f);
    EXPECT_NEAR(t->position().z, 4.3f, 1e-5f);
    t->setRotation(math::euler(0, -90, 0));
    frames(1);
    EXPECT_LT(math::angle(t->rotation(), math::euler(0, -90, 0)), 1e-3f);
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

// A wall (a solid box on layer 13) on the ground and an agent with a 1 x 2 plan, turned toward its
// moves beforehand (as a vehicle's own controller does), driven at the wall three ways: head on it stops at the face; slanted at the face it
// slides along it and drives on past it; slanted at a corner (its front edge meets the corner, so
// that neither the X nor the Z part of the move is free) it glances off and gets round. Never is a
// point of its plan inside the wall.
TEST_F(NavMeshAgentTest, AtAWallItStopsSlidesAlongTheFaceAndGetsRoundACorner) {
    engine::SceneObject& wall = rt->createObject("Wall");
    wall.setLayer(13);
    wall.transform().setPosition({0, 0, 2});
    wall.addComponent<engine::BoxCollider>().setSize({2, 2, 2});  // x in [-1, 1], z in [1, 3]
    agent->obstacleMask = 1 << 13;
    agent->radius = 0;
    agent->footprint = {1, 0, 2};
    agent->updateRotation = false;
    const auto inWall = [&] {
        for (const float sx : {-0.5f, 0.0f, 0.5f})
            for (const float sz : {-1.0f, 0.0f, 1.0f}) {
                const Vector3 p = t->position() + t->rotation() * Vector3(sx, 0, sz);
                if (p.x > -1 + 0.02f && p.x < 1 - 0.02f && p.z > 1 + 0.02f && p.z < 3 - 0.02f) return true;
            }
        return false;
    };
    struct Run {
        const char* name;
        Vector3 from, step;
        bool (*passed)(const Vector3& end);
    };
    const Run runs[] = {
        {"head on", {0.3f, 0, -2}, {0, 0, 0.1f}, [](const Vector3& e) { return e.z <= 1e-3f && e.z > -0.1f; }},
        {"slanted at the face", {0.2f, 0, -1}, {0.05f, 0, 0.1f}, [](const Vector3& e) { return e.z > 3 && e.x > 1.5f; }},
        {"slanted at a corner", {-3, 0, -1}, {0.07f, 0, 0.07f}, [](const Vector3& e) { return e.z > 3; }},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        t->setRotation(math::lookRotation(r.step, math::kUp));
        agent->warp(r.from);
        frames(1);
        for (int i = 0; i < 120; ++i) {
            moveBy(r.step);
            ASSERT_FALSE(inWall()) << "in the wall at " << math::toString(t->position()) << ", step " << i;
        }
        EXPECT_TRUE(r.passed(t->position())) << "ended at " << math::toString(t->position());
    }
}

}  // namespace
