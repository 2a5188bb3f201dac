// Moves made by code reach the physics world through the hierarchy: a moved parent moves every
// collider below it, whatever kind of collider it is and whichever way the move is taken over.

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace engine;

namespace {

// Which collider below the moved object, and what the moved object is.
enum class Setup {
    StaticChildOfPlainParent,         // parent with no body moves
    SolidChildOfKinematicBody,        // the body's parent moves
    TriggerChildOfKinematicBody,      // the body's parent moves
    SolidChildMovedWithinItsBody,     // the child itself moves relative to its (dynamic) body
    BodyOwnColliderUnderMovedParent,  // a kinematic body with its own box, its parent moves
};

struct FollowCase {
    const char* name;
    Setup setup;
    bool viaSyncTransforms;  // else the next step takes the move over
};
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FollowTest : public physics_test::PhysicsTest, public ::testing::WithParamInterface<FollowCase> {
protected:
    // Whether a downward ray at x hits `target`.
    bool hitAt(float x, const Collider* target) {
        for (const RaycastHit& h : Physics::raycastAll({x, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers,
                                                       QueryTriggerInteraction::Collide))
            if (h.collider == target) return true;
        return false;
    }
};

TEST_P(FollowTest, CollidersBelowAMovedObjectFollowIt) {
    const FollowCase& c = GetParam();
    SceneObject& root = scene().createObject("Root");
    SceneObject* moved = &root;
    SceneObject* holder = &root;  // where the body sits, if any
    if (c.setup != Setup::StaticChildOfPlainParent) {
        SceneObject& b = scene().createObject("Body");
        b.transform().setParent(&root.transform(), false);
        Rigidbody& rb = body(b, c.setup != Setup::SolidChildMovedWithinItsBody);
        rb.setUseGravity(false);
        holder = &b;
    }
    SceneObject& part =
        c.setup == Setup::BodyOwnColliderUnderMovedParent
            ? *holder
            : box("Part", {0, 0, 0}, Vector3(1), c.setup == Setup::TriggerChildOfKinematicBody);
    if (&part != holder) part.transform().setParent(&holder->transform(), false);
    if (!part.getComponent<BoxCollider>()) part.addComponent<BoxCollider>();
    if (c.setup == Setup::SolidChildMovedWithinItsBody) moved = &part;
    const Collider* collider = part.getComponent<BoxCollider>();
    steps(1);
    ASSERT_TRUE(hitAt(0, collider)) << c.name;

    moved->transform().setLocalPosition({5, 0, 0});
    EXPECT_TRUE(hitAt(0, collider)) << c.name << ": queries see the world of the last step";
    if (c.viaSyncTransforms)
        Physics::syncTransforms();
    else
        steps(1);
    EXPECT_TRUE(hitAt(5, collider)) << c.name;
    EXPECT_FALSE(hitAt(0, collider)) << c.name;

    // And back again, for the way a moved collider is kept (compound child, own object, ...).
    moved->transform().setLocalPosition({-5, 0, 0});
    steps(1);
    EXPECT_TRUE(hitAt(-5, collider)) << c.name;
    EXPECT_FALSE(hitAt(5, collider)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FollowTest,
    ::testing::Values(
        FollowCase{"static child, step", Setup::StaticChildOfPlainParent, false},
        FollowCase{"static child, sync", Setup::StaticChildOfPlainParent, true},
        FollowCase{"solid child of kinematic body, step", Setup::SolidChildOfKinematicBody, false},
        FollowCase{"solid child of kinematic body, sync", Setup::SolidChildOfKinematicBody, true},
        FollowCase{"trigger child of kinematic body, step", Setup::TriggerChildOfKinematicBody, false},
        FollowCase{"trigger child of kinematic body, sync", Setup::TriggerChildOfKinematicBody, true},
        FollowCase{"child moved within its body, step", Setup::SolidChildMovedWithinItsBody, false},
        FollowCase{"child moved within its body, sync", Setup::SolidChildMovedWithinItsBody, true},
        FollowCase{"body's own box, parent moved, step", Setup::BodyOwnColliderUnderMovedParent, false}));

using SyncTest = physics_test::PhysicsTest;

TEST_F(SyncTest, AutoSyncTakesOverEachMoveBeforeAQuery) {
    SceneObject& parent = scene().createObject("Parent");
    SceneObject& crate = box("Crate", {0, 0, 0});
    crate.transform().setParent(&parent.transform(), false);
    steps(1);
    Physics::setAutoSyncTransforms(true);
    RaycastHit hit;
    for (float x : {3.0f, -2.0f, 7.0f}) {
        parent.transform().setPosition({x, 0, 0});
        ASSERT_TRUE(Physics::raycast({x, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit)) << x;
        EXPECT_EQ(hit.collider, crate.getComponent<BoxCollider>());
    }
}

TEST_F(SyncTest, MovesOfDisabledAndDestroyedCollidersAreHandled) {
    SceneObject& gone = box("Gone", {0, 0, 0});
    SceneObject& sleeper = box("Sleeper", {0, 0, 3}, Vector3(1), true);
    auto& mover = box("Mover", {-3, 0, 0});
    body(mover, true);
    auto& log = sleeper.addComponent<physics_test::Recorder>();
    steps(1);

    gone.transform().setPosition({1, 0, 0});
    destroyImmediate(&gone);  // moved, then gone before the step that would take the move over
    auto* c = sleeper.getComponent<BoxCollider>();
    c->setEnabled(false);
    sleeper.transform().setPosition({-3, 0, 0.2f});  // into the mover while switched off
    steps(1);
    EXPECT_TRUE(log.log.empty());
    c->setEnabled(true);
    steps(1);
    EXPECT_EQ(log.log, std::vector<std::string>{"enter Mover"});
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({1, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit));
    EXPECT_EQ(Physics::world().colliderCount(), 2);
}

}  // namespace
