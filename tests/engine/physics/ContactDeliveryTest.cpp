// What contact delivery skips: components that do not handle a call get none, the points of a
// collision are made only for a handler that reads them, and the body a collider is attached to
// follows bodies made and destroyed and objects moved in the hierarchy.

#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using physics_test::Recorder;

namespace {

// Handles the enter calls only; counts the stay calls that reach it anyway (none should).
struct EntersOnly : Component {
    int enters = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onCollisionEnter(const Collision&) override { ++enters; }
};

// Reads the points of its first stay call, then only the other side.
struct PointReader : Component {
    int stays = 0;
    std::vector<ContactPoint> firstPoints;
    int countWithoutReading = -1;
    void onCollisionStay(const Collision& c) override {
        if (stays++ == 0)
            firstPoints = c.contacts();
        else if (countWithoutReading < 0)
            countWithoutReading = c.contactCount();
    }
};

class ContactDeliveryTest : public physics_test::PhysicsTest {};

TEST_F(ContactDeliveryTest, HookBitsNameTheOverriddenPhysicsCallsOnly) {
    EXPECT_EQ(hookMaskOf<EntersOnly>(), kHookTriggerEnter | kHookCollisionEnter);
    EXPECT_EQ(hookMaskOf<PointReader>(), kHookCollisionStay);
    EXPECT_EQ(hookMaskOf<Recorder>() & kHookCollisionStay, kHookCollisionStay);
}

TEST_F(ContactDeliveryTest, StayCallsReachTheComponentsThatHandleThemAndPointsMatchWhenRead) {
    SceneObject& ground = box("Ground", {0, -0.5f, 0}, Vector3(10, 1, 10));
    SceneObject& piece = box("Piece", {0, 0.5f, 0});
    body(piece, false);
    auto& enters = piece.addComponent<EntersOnly>();
    auto& reader = piece.addComponent<PointReader>();
    auto& groundLog = ground.addComponent<Recorder>();
    steps(30);
    EXPECT_EQ(enters.enters, 1);
    ASSERT_GE(reader.stays, 2);
    ASSERT_FALSE(reader.firstPoints.empty());
    for (const ContactPoint& p : reader.firstPoints) {
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the ground toward the piece
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_EQ(p.thisCollider, piece.getComponent<BoxCollider>());
        EXPECT_EQ(p.otherCollider, ground.getComponent<BoxCollider>());
    }
    EXPECT_EQ(reader.countWithoutReading, static_cast<int>(reader.firstPoints.size()));
    // The other side sees the same points with the normal turned.
    ASSERT_FALSE(groundLog.collisions.empty());
    const Collision& seen = groundLog.collisions.back();  // a copy holds its points after the call
    ASSERT_GE(seen.contactCount(), 1);
    EXPECT_NEAR(seen.getContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(seen.getContact(0).thisCollider, ground.getComponent<BoxCollider>());
}

// A trigger overlap that no component on either side hears of is not tested; it is found (and
// entered) once a handler comes.
TEST_F(ContactDeliveryTest, ATriggerPairNobodyHearsOfIsFoundOnceAHandlerComes) {
    SceneObject& zone = box("Zone", {0, 0, 0}, Vector3(4, 1, 4), true);
    SceneObject& mover = box("Mover", {0, 0.5f, 0});
    body(mover, true);
    steps(2);
    PhysicsWorld& world = rt->module<PhysicsWorld>();
    EXPECT_EQ(world.pairCount(), 0);
    auto& log = mover.addComponent<Recorder>();
    steps(2);
    EXPECT_EQ(world.pairCount(), 1);
    EXPECT_EQ(log.log, (std::vector<std::string>{"enter Zone", "stay Zone"}));
    (void)zone;
}

TEST_F(ContactDeliveryTest, TheAttachedBodyFollowsBodiesAndParents) {
    SceneObject& holder = box("Holder", {0, 5, 0});
    Rigidbody& rb = body(holder, true);
    SceneObject& loose = box("Loose", {5, 5, 0});
    auto* collider = loose.getComponent<BoxCollider>();
    steps(1);
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    loose.transform().setParent(&holder.transform(), true);
    EXPECT_EQ(collider->attachedRigidbody(), &rb);  // before any step
    loose.transform().setParent(nullptr, true);
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    auto& own = loose.addComponent<Rigidbody>();
    EXPECT_EQ(collider->attachedRigidbody(), &own);
    destroyImmediate(own);
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    // A static collider below an inactive body still names it.
    SceneObject& child = box("Child", {0, 6, 0});
    child.transform().setParent(&holder.transform(), true);
    steps(1);
    EXPECT_EQ(child.getComponent<BoxCollider>()->attachedRigidbody(), &rb);
}

}  // namespace
