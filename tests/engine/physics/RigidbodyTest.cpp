// Rigid bodies: falling, contacts, forces, constraints, transforms both ways, determinism.

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

using namespace engine;
using physics_test::Recorder;

namespace {

// Builds small scenes with `box` and `body`, advances them by fixed steps of 0.02 s and compares
// the result with values worked out by hand. Checks read three things: the transform written back
// after a step, the body's velocity, and the `Recorder` log of contact calls. Forces, layer
// changes and teleports are applied between steps, so a test must step before it can see their
// effect on positions or contacts. The determinism tests use no fixture: they run a whole scenario
// in a `Runtime` of their own and compare the recorded traces bit for bit.
class RigidbodyTest : public physics_test::PhysicsTest {
protected:
    // Ground: a static slab whose top is at y = 0.
    SceneObject& ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
};

// `bounces` states the expected outcome and picks the final checks; it is not derived from
// `bounciness`, so a new case must set both consistently.
struct DropCase {
    float bounciness;
    bool bounces;
};

class DropTest : public RigidbodyTest, public ::testing::WithParamInterface<DropCase> {};

// Velocity is updated before position, so the fall after n steps is 9.81 * 0.02² * n(n + 1) / 2:
// 1.83 m at n = 30 and 1.95 m at n = 31. The 1.9 m gap therefore closes in step 31, and the
// accepted range of 29 to 33 leaves room for contact tolerances.
TEST_P(DropTest, FirstGroundContactIsReportedOnceWhenItHappens) {
    SceneObject& g = ground();
    auto& groundLog = g.addComponent<Recorder>();
    SceneObject& piece = box("Piece", {0, 2.0f, 0}, Vector3(0.2f));
    PhysicsMaterial m;
    m.bounciness = GetParam().bounciness;
    piece.getComponent<BoxCollider>()->setMaterial(m);
    // Both sides get the same material, so the case's value is not mixed with the bounciness of a
    // default material.
    g.getComponent<BoxCollider>()->setMaterial(m);
    Rigidbody& rb = body(piece, false);
    auto& log = piece.addComponent<Recorder>();

    // The box's bottom falls 1.9 m: about 0.62 s, step 31 of 0.02 s.
    int firstHit = -1;
    float upAfterHit = 0;
    // Stepping one at a time is what ties the first hit to a step number. 200 steps are 4 s,
    // enough for the bouncing case to settle as well.
    for (int k = 1; k <= 200; ++k) {
        steps(1);
        // `firstHit` is still negative just once when the count reaches 1, so this block inspects
        // the first contact and later landings skip it.
        if (firstHit < 0 && log.count("hit Ground") == 1) {
            firstHit = k;
            ASSERT_EQ(log.log.back(), "hit Ground");
            // This reference points into the recorder's vector, which may reallocate when the next
            // contact is logged, so it must not be used after another step.
            const Collision& c = log.collisions.back();
            EXPECT_EQ(c.collider, g.getComponent<BoxCollider>());
            EXPECT_EQ(c.rigidbody, nullptr);
            // The expected value is about 6.1 m/s; 31 steps of gravity give 31 * 0.1962 = 6.08,
            // well inside the tolerance.
            EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.9f),
                        0.3f);  // ground minus piece: upward
            ASSERT_GE(c.contactCount(), 1);
            EXPECT_NEAR(c.getContact(0).normal.y, 1.0f, 1e-3f);  // from the ground toward the piece
            EXPECT_NEAR(c.getContact(0).point.y, 0.0f, 0.05f);
            EXPECT_EQ(c.getContact(0).thisCollider, piece.getComponent<BoxCollider>());
            EXPECT_EQ(groundLog.log, std::vector<std::string>{"hit Piece"});
            EXPECT_EQ(groundLog.collisions.back().rigidbody, &rb);
        }
        // The hit step counts too, because the velocity read here is the one left after contact
        // was resolved.
        if (firstHit > 0) upAfterHit = std::max(upAfterHit, rb.velocity().y);
    }
    ASSERT_GE(firstHit, 29);
    EXPECT_LE(firstHit, 33);
    // The step after the first contact is a stay, not a second enter.
    const int hits = log.count("hit Ground");
    if (GetParam().bounces) {
        EXPECT_GT(upAfterHit, 1.0f);
        EXPECT_GE(hits, 2);  // it left the ground and landed again
        // The last landing is still in contact when the loop ends, so there is one leave fewer
        // than there are hits.
        EXPECT_EQ(log.count("leave Ground"), hits - 1);
    } else {
        EXPECT_LT(upAfterHit, 0.2f);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(log.count("leave Ground"), 0);
    }
    EXPECT_EQ(log.log.back(), "touch Ground");  // resting at the end
    // Half of the 0.2 box: it lies flat on the ground's top at y = 0.
    EXPECT_NEAR(piece.transform().position().y, 0.1f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Bounciness, DropTest,
                         ::testing::Values(DropCase{0.0f, false}, DropCase{0.6f, true}));

TEST_F(RigidbodyTest, ThrownPieceFliesWithItsImpulseAndSpinsAtMostItsLimit) {
    ground();
    SceneObject& piece = box("Piece", {0, 1, 0}, Vector3(0.2f));
    Rigidbody& rb = body(piece, false);
    rb.setMass(0.5f);
    auto& log = piece.addComponent<Recorder>();
    const Vector3 offset(0.5f, 3.0f, -0.5f);
    // The direction is normalized first, so the impulse has length 4 * 0.75 = 3 whatever the
    // offset's length.
    rb.addForce(math::normalized(offset) * 4.0f * 0.75f, ForceMode::Impulse);
    rb.addTorque(math::normalized(Vector3(offset.x, 0, offset.z)) * 40.0f, ForceMode::VelocityChange);

    const Vector3 v0 = math::normalized(offset) * 6.0f;  // impulse 3 N·s on 0.5 kg
    EXPECT_NEAR(math::distance(rb.velocity(), v0), 0, 1e-4f);
    EXPECT_NEAR(math::magnitude(rb.angularVelocity()), 7.0f, 1e-4f);  // clamped from 40

    // In flight it follows the step-by-step parabola (velocity first, then position).
    steps(20);
    const float t = 20 * 0.02f;
    // Gravity adds 0.1962 m/s before each move, so the drop is a sum over 1 to 20, giving 20 * 21
    // / 2 = 210 terms of 0.003924 m, or 0.824 m. With v0.y = 5.84 the expected height is 1 + 2.336
    // - 0.824 = 2.51. The continuous formula g t² / 2 gives 0.785 and would miss the 1e-3
    // tolerance.
    const float expectedY = 1.0f + v0.y * t - 9.81f * 0.02f * 0.02f * 20 * 21 / 2;
    EXPECT_NEAR(piece.transform().position().y, expectedY, 1e-3f);
    EXPECT_NEAR(piece.transform().position().x, v0.x * t, 1e-3f);
    // At 7 rad/s for 0.4 s the turn is near 160 degrees, so the bound of 30 leaves ample room for
    // angular drag.
    EXPECT_GT(math::angle(piece.transform().rotation(), math::identity()), 30.0f);
    EXPECT_TRUE(log.log.empty());

    steps(150);
    EXPECT_GE(log.count("hit Ground"), 1);
    // The half diagonal of a 0.2 cube is 0.173, so the centre is below 0.2 whichever face, edge or
    // corner touches the ground.
    EXPECT_LT(piece.transform().position().y, 0.2f);
}

// One call with the value 10 along X, as a force or a torque. `expectedAfterStep` is compared
// after the first and again after the second step, so it must be a value that then stays constant.
struct ForceCase {
    const char* name;
    ForceMode mode;
    bool torque;
    float expectedAtOnce;  // along X right after the call
    float expectedAfterStep;
};

class ForceModeTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByMassAndStepAsItsModeSays) {
    const ForceCase& c = GetParam();
    SceneObject& o = scene().createObject("Ball");
    // A sphere has the same inertia about any axis through its centre, which keeps the torque
    // cases down to one division.
    o.addComponent<SphereCollider>().setRadius(0.5f);  // inertia 0.4 m r² = 0.2 for 2 kg
    Rigidbody& rb = body(o, false);
    rb.setMass(2.0f);
    rb.setUseGravity(false);
    // Drag would shrink the spin between the two steps, and the default spin limit of 7 would
    // clamp the cases that expect 10 and 50.
    rb.setAngularDrag(0);
    rb.setMaxAngularVelocity(100);
    if (c.torque)
        rb.addTorque({10, 0, 0}, c.mode);
    else
        rb.addForce({10, 0, 0}, c.mode);
    auto along = [&] { return c.torque ? rb.angularVelocity().x : rb.velocity().x; };
    EXPECT_NEAR(along(), c.expectedAtOnce, 1e-3f) << c.name;
    steps(1);
    EXPECT_NEAR(along(), c.expectedAfterStep, 1e-3f) << c.name;
    // No new force is given before this step. A force kept from the first one would be applied
    // again and show 0.2 instead of 0.1 in the first case.
    steps(1);
    EXPECT_NEAR(along(), c.expectedAfterStep, 1e-3f) << c.name << ": continuous kinds last one step";
}

// Expected values for 2 kg, inertia 0.2 and a 0.02 s step: a force gives 10 / 2 * 0.02 = 0.1, an
// acceleration 10 * 0.02 = 0.2, an impulse 10 / 2 = 5. A torque gives 10 / 0.2 * 0.02 = 1 and a
// torque impulse 10 / 0.2 = 50. A velocity change ignores mass and inertia, so it stays 10. The
// continuous kinds show 0 until a step has run.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTest,
    ::testing::Values(ForceCase{"force", ForceMode::Force, false, 0, 0.1f},
                      ForceCase{"acceleration", ForceMode::Acceleration, false, 0, 0.2f},
                      ForceCase{"impulse", ForceMode::Impulse, false, 5, 5},
                      ForceCase{"velocity change", ForceMode::VelocityChange, false, 10, 10},
                      ForceCase{"torque", ForceMode::Force, true, 0, 1.0f},
                      ForceCase{"angular acceleration", ForceMode::Acceleration, true, 0, 0.2f},
                      ForceCase{"torque impulse", ForceMode::Impulse, true, 50, 50},
                      ForceCase{"spin change", ForceMode::VelocityChange, true, 10, 10}));

TEST_F(RigidbodyTest, ConstraintsGravityAndKinematicKeepBodiesWhereTheySay) {
    SceneObject& frozen = box("Frozen", {0, 5, 0});
    Rigidbody& f = body(frozen, false);
    // Freezing Y has to cancel gravity while X stays free, so the body still covers 1 m/s * 1 s =
    // 1 m. The spin requested below must leave no rotation behind.
    f.setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    f.setVelocity({1, 0, 0});
    f.addTorque({0, 5, 0}, ForceMode::VelocityChange);
    SceneObject& floating = box("Floating", {3, 5, 0});
    body(floating, false).setUseGravity(false);
    SceneObject& kinematic = box("Kinematic", {6, 5, 0});
    Rigidbody& k = body(kinematic, true);
    k.addForce({0, 100, 0}, ForceMode::VelocityChange);

    // In these 50 steps a free body would fall about 5 m, so a body that wrongly felt gravity
    // fails the height checks clearly.
    steps(50);
    EXPECT_NEAR(frozen.transform().position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(frozen.transform().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(math::angle(frozen.transform().rotation(), math::identity()), 0.0f, 1e-3f);
    EXPECT_NEAR(floating.transform().position().y, 5.0f, 1e-6f);
    EXPECT_NEAR(kinematic.transform().position().y, 5.0f, 1e-6f);
    EXPECT_EQ(k.velocity(), Vector3(0));
}

TEST_F(RigidbodyTest, TransformsMovedByCodeArePushedAndBodiesAreWrittenBack) {
    SceneObject& falling = box("Falling", {0, 10, 0});
    Rigidbody& rb = body(falling, false);
    steps(10);
    const float vy = rb.velocity().y;
    EXPECT_LT(falling.transform().position().y, 10.0f);  // written back after each step
    falling.transform().setPosition({5, 20, 0});         // a teleport: the velocity is kept
    steps(1);
    EXPECT_NEAR(falling.transform().position().x, 5.0f, 1e-5f);
    // Ten steps give vy = -1.962; one more makes it -2.158, so the expected height is 20 - 0.043 =
    // 19.957. A velocity taken from the teleport's distance would be hundreds of metres per second
    // and show up here and in X.
    EXPECT_NEAR(falling.transform().position().y, 20.0f + (vy - 9.81f * 0.02f) * 0.02f, 1e-4f);

    // A kinematic body moved with movePosition gets the move's velocity.
    SceneObject& pusher = box("Pusher", {0, 0, 10});
    Rigidbody& k = body(pusher, true);
    // This only sets a target for the next step, unlike `setPosition`, which changes the transform
    // at once.
    k.movePosition({1, 0, 10});
    EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-6f);  // at the next step
    steps(1);
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-6f);
    // 1 m in 0.02 s is 50 m/s. The following step has no new target, so the velocity must drop
    // back to zero rather than carry the body on.
    EXPECT_NEAR(k.velocity().x, 50.0f, 1e-2f);
    steps(1);
    EXPECT_NEAR(k.velocity().x, 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, LayersThatIgnoreEachOtherNeitherPushNorReport) {
    SceneObject& g = ground();
    auto& groundLog = g.addComponent<Recorder>();
    SceneObject& piece = box("Piece", {0, 0.5f, 0}, Vector3(0.2f));
    piece.setLayer(8);
    body(piece, false);
    steps(100);
    ASSERT_NEAR(piece.transform().position().y, 0.1f, 0.02f);  // resting
    ASSERT_EQ(groundLog.count("hit Piece"), 1);

    // The piece has been resting for a while, so the change must end an existing contact and let
    // the body fall even if it had gone to sleep.
    Physics::ignoreLayerCollision(0, 8);  // while it rests there
    steps(30);
    // 30 steps of free fall are about 1.8 m, far more than the 0.6 m needed from its resting
    // height.
    EXPECT_LT(piece.transform().position().y, -0.5f);
    EXPECT_EQ(groundLog.log.back(), "leave Piece");
    // Clearing after the leave shows that the ended pair produces no further calls, not even a
    // repeated leave.
    groundLog.clear();
    steps(10);
    EXPECT_TRUE(groundLog.log.empty());
}

TEST_F(RigidbodyTest, ATriggerOnAMovingBodyFindsABodyAsleepOnTheGround) {
    ground();
    SceneObject& piece = box("Piece", {3, 0.1f, 0}, Vector3(0.2f));
    Rigidbody& rb = body(piece, false);
    steps(200);
    // Everything below depends on this: the trigger has to find a body that is no longer moving by
    // itself.
    ASSERT_TRUE(rb.isSleeping());

    // Its underside is at y = 0.5 and the piece's top at 0.2, so no solid contact can wake the
    // piece.
    SceneObject& vehicle = box("Vehicle", {0, 1, 0}, Vector3(1));  // its own box passes above the piece
    body(vehicle, true);
    SceneObject& pickup = box("Pickup", {0, 0, 0}, Vector3(1.5f), true);
    pickup.transform().setParent(&vehicle.transform(), false);
    // The trigger's centre ends at y = 0.2 and it spans -0.55 to 0.95, so it reaches both the
    // piece and the ground's top from the first step.
    pickup.transform().setLocalPosition({0, -0.8f, 0});
    auto& log = pickup.addComponent<Recorder>();
    for (int k = 0; k < 20; ++k) {
        vehicle.transform().setPosition({0.15f * static_cast<float>(k), 1, 0});
        steps(1);
    }
    // From x = 2.05 on, the pick-up box (1.5 wide) reaches the piece; it stays asleep meanwhile.
    EXPECT_EQ(log.count("enter Piece"), 1);
    // The trigger's leading side is at x + 0.75 and the piece's near face at 2.9. At k = 14 it is
    // at 2.85, at k = 15 at 3.0, so the enter comes at k = 15 and the stays at k = 16 to 19, four
    // in all.
    EXPECT_GE(log.count("stay Piece"), 4);
    EXPECT_EQ(log.count("enter Ground"), 1);  // a body's trigger meets static colliders too
    EXPECT_TRUE(rb.isSleeping());
}

// One way to end a resting contact. `end` is a plain function pointer, so the lambdas given for it
// must not capture anything.
struct RestingEnd {
    const char* name;
    void (*end)(SceneObject& ground);
    friend void PrintTo(const RestingEnd& e, std::ostream* os) { *os << e.name; }
};

class RestingPairTest : public RigidbodyTest, public ::testing::WithParamInterface<RestingEnd> {};

// A body asleep on the ground goes on touching it step after step, with the points it came to
// rest with, and the pair ends at the step its layers stop meeting or the ground goes.
TEST_P(RestingPairTest, ABodyAsleepOnTheGroundTouchesItWithTheSamePointsUntilThePairEnds) {
    SceneObject& g = ground();
    SceneObject& piece = box("Piece", {0, 0.3f, 0}, Vector3(0.2f));
    piece.setLayer(8);
    Rigidbody& rb = body(piece, false);
    auto& log = piece.addComponent<Recorder>();
    steps(300);
    ASSERT_TRUE(rb.isSleeping());
    log.clear();
    steps(20);
    // Exactly one stay call per step: sleep must neither suppress the calls nor double them.
    ASSERT_EQ(log.count("touch Ground"), 20);
    // Copied out of the recorder, because the log is cleared further down.
    const std::vector<ContactPoint> rest = log.collisions.front().contacts();
    ASSERT_FALSE(rest.empty());
    for (const Collision& c : log.collisions) {
        ASSERT_EQ(c.contacts().size(), rest.size());
        for (size_t i = 0; i < rest.size(); ++i) {
            // Exact equality on purpose: while the body sleeps its points must be the same values,
            // not merely close ones recomputed from the shapes.
            EXPECT_EQ(c.contacts()[i].point, rest[i].point);
            EXPECT_EQ(c.contacts()[i].separation, rest[i].separation);
        }
    }
    EXPECT_TRUE(rb.isSleeping());

    log.clear();
    GetParam().end(g);
    steps(5);
    ASSERT_FALSE(log.log.empty());
    // The leave has to come first in all three endings. When the ground is destroyed, the entry
    // must still carry its name, so the handler has to be able to read the other object.
    EXPECT_EQ(log.log.front(), "leave Ground");
    EXPECT_EQ(log.count("leave Ground"), 1);
    EXPECT_EQ(log.count("touch Ground"), 0);
}

// The last argument turns `name` into the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs unique names, hence no spaces.
INSTANTIATE_TEST_SUITE_P(
    Ends, RestingPairTest,
    ::testing::Values(RestingEnd{"LayersStopMeeting", [](SceneObject&) { Physics::ignoreLayerCollision(0, 8); }},
                      RestingEnd{"GroundDisabled",
                                 [](SceneObject& g) { g.getComponent<BoxCollider>()->setEnabled(false); }},
                      RestingEnd{"GroundDestroyed", [](SceneObject& g) { destroyImmediate(&g); }}),
    [](const ::testing::TestParamInfo<RestingEnd>& i) { return std::string(i.param.name); });

// The crate has no collider of its own. Its foot, a unit box centred 1 below it, reaches 1.5 below
// the crate's origin, which gives the resting height of 1.5.
TEST_F(RigidbodyTest, ChildCollidersMoveWithTheirBodyAndStayWhenTheBodyGoes) {
    ground();
    SceneObject& crate = scene().createObject("Crate");
    crate.transform().setPosition({0, 3, 0});
    SceneObject& foot = box("Foot", {0, 0, 0});
    foot.transform().setParent(&crate.transform(), false);
    foot.transform().setLocalPosition({0, -1, 0});
    Rigidbody& rb = body(crate, false);
    steps(120);
    EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.02f);  // standing on its foot

    // `destroy` takes effect at the end of the frame, so one step has to run before the body count
    // can be 0.
    destroy(&rb);
    steps(1);
    EXPECT_EQ(Physics::world().bodyCount(), 0);
    // Index 0 is the ground because it was created first; creating another root object before it
    // would break this line. With the ground gone, a crate that still had a body would fall.
    scene().rootObjects()[0]->getComponent<BoxCollider>()->setEnabled(false);  // the ground goes
    steps(30);
    EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.02f);  // the foot is a static collider now
    RaycastHit hit;
    // The ray comes from above and meets the foot's top at y = 1.
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit));
    EXPECT_EQ(hit.collider, foot.getComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

// The impulse arrives while the object is inactive: 4 / 2 kg = 2 m/s must be readable at once and
// survive activation. The first step then gives (2 - 0.196) * 0.02 = 0.036 m of rise.
TEST_F(RigidbodyTest, ABodyOnAnInactiveObjectKeepsItsThrowForLater) {
    SceneObject& piece = box("Piece", {0, 1, 0}, Vector3(0.2f));
    piece.setActive(false);
    Rigidbody& rb = body(piece, false);
    rb.setMass(2.0f);
    rb.addForce({0, 4, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-6f);
    piece.setActive(true);
    EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-6f);
    steps(1);
    EXPECT_GT(piece.transform().position().y, 1.0f);
}

TEST_F(RigidbodyTest, MassMustBePositive) {
    Rigidbody& rb = body(scene().createObject("B"), false);
    LogCapture capture;
    rb.setMass(0);
    rb.setMass(-1);
    // Both values are refused, so the default mass of 1 remains, and each refusal logs one
    // message.
    EXPECT_EQ(rb.mass(), 1.0f);
    EXPECT_EQ(capture.countContaining("[Rigidbody::setMass]"), 2);
}

// A scenario with throws, bounces and a trigger, recorded step by step.
struct Trace {
    // Flat list in step order: seven floats per piece and step in `runScenario`, four per step in
    // `runKinematicScenario`. Code that indexes it must use the matching stride.
    std::vector<float> numbers;
    std::vector<std::string> events;
};

Trace runScenario() {
    // A new `Runtime` for each call, so nothing carries over from an earlier run. It ends with the
    // function, so the trace holds copies and no pointers.
    Runtime rt;
    Scene& s = rt.createScene("Run");
    auto makeBox = [&](const char* name, Vector3 p, Vector3 size, bool trigger) -> SceneObject& {
        SceneObject& o = s.createObject(name);
        o.transform().setPosition(p);
        auto& c = o.addComponent<BoxCollider>();
        c.setSize(size);
        c.setIsTrigger(trigger);
        return o;
    };
    makeBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, false);
    auto& zoneLog = makeBox("Zone", {1, 0.5f, 0}, {2, 1, 2}, true).addComponent<Recorder>();
    std::vector<Rigidbody*> pieces;
    // The pieces start 0.3 apart in height with a size of 0.2, so none overlap at the start.
    for (int i = 0; i < 6; ++i) {
        SceneObject& p =
            makeBox("Piece", {0.1f * static_cast<float>(i), 1.0f + 0.3f * static_cast<float>(i), 0},
                    Vector3(0.2f), false);
        PhysicsMaterial m;
        m.bounciness = 0.5f;
        p.getComponent<BoxCollider>()->setMaterial(m);
        auto& rb = p.addComponent<Rigidbody>();
        // Sine and cosine of the index vary the throws without a random source. Their squares sum
        // to 1, so the horizontal part normalized for the torque below is never zero.
        const Vector3 dir =
            math::normalized(Vector3(std::sin(static_cast<float>(i)), 3, std::cos(static_cast<float>(i))));
        rb.addForce(dir * 3.0f, ForceMode::Impulse);
        rb.addTorque(math::normalized(Vector3(dir.x, 0, dir.z)) * 30.0f, ForceMode::VelocityChange);
        pieces.push_back(&rb);
    }
    Trace t;
    for (int k = 0; k < 150; ++k) {
        rt.step(1, 0.02f);
        for (Rigidbody* rb : pieces) {
            const Vector3 p = rb->transform().position();
            const Quaternion q = rb->transform().rotation();
            t.numbers.insert(t.numbers.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
    }
    t.events = zoneLog.log;
    return t;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsGiveIdenticalResults) {
    const Trace a = runScenario();
    const Trace b = runScenario();
    // Must stay an ASSERT: `memcmp` reads as many bytes from `b` as `a` holds.
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    // Comparing bytes allows no rounding difference at all, and even tells 0 from -0.
    EXPECT_EQ(std::memcmp(a.numbers.data(), b.numbers.data(), a.numbers.size() * sizeof(float)), 0);
    EXPECT_EQ(a.events, b.events);
    EXPECT_FALSE(a.events.empty());  // the scenario does reach the trigger
}

}  // namespace

namespace {

// Kinematic bodies only (a sweeping box moved with movePosition, a body with a child trigger
// following it) crossing a static trigger; `withDynamic` adds a dynamic body far away that never
// meets anything, so the world has something to solve.
Trace runKinematicScenario(bool withDynamic) {
    Runtime rt;
    Scene& s = rt.createScene("Run");
    auto makeBox = [&](const char* name, Vector3 p, bool trigger) -> SceneObject& {
        SceneObject& o = s.createObject(name);
        o.transform().setPosition(p);
        o.addComponent<BoxCollider>().setIsTrigger(trigger);
        return o;
    };
    auto& zoneLog = makeBox("Zone", {0, 0, 0}, true).addComponent<Recorder>();
    SceneObject& sweeper = makeBox("Sweeper", {-3, 0, 0}, false);
    auto& sweeperLog = sweeper.addComponent<Recorder>();
    auto& k = sweeper.addComponent<Rigidbody>();
    k.setIsKinematic(true);
    SceneObject& carrier = s.createObject("Carrier");
    carrier.transform().setPosition({3, 0, 0});
    carrier.addComponent<Rigidbody>().setIsKinematic(true);
    SceneObject& sensor = makeBox("Sensor", {3, 0, 0}, true);
    sensor.transform().setParent(&carrier.transform());
    if (withDynamic) {
        auto& far = makeBox("Far", {500, 0, 0}, false).addComponent<Rigidbody>();
        far.setUseGravity(false);
    }
    Trace t;
    for (int step = 0; step < 60; ++step) {
        // The two bodies move toward each other by 0.1 per step, one through `movePosition` and
        // the other by setting its transform, so both ways of driving a kinematic body are
        // covered. The first target equals the start position, so the velocity begins at 0.
        k.movePosition({-3.0f + 0.1f * static_cast<float>(step), 0, 0});
        carrier.transform().setPosition({3.0f - 0.1f * static_cast<float>(step), 0, 0});
        rt.step(1, 0.02f);
        const Vector3 v = k.velocity();
        t.numbers.insert(t.numbers.end(), {v.x, v.y, v.z, sweeper.transform().position().x});
    }
    t.events = zoneLog.log;
    // The zone's entries come first, then the sweeper's, so the order in time between the two logs
    // is lost.
    t.events.insert(t.events.end(), sweeperLog.log.begin(), sweeperLog.log.end());
    return t;
}

}  // namespace

TEST(PhysicsDeterminism, AWorldOfKinematicBodiesStepsAlikeWithOrWithoutDynamicOnes) {
    const Trace lean = runKinematicScenario(false);
    const Trace full = runKinematicScenario(true);
    ASSERT_EQ(lean.numbers.size(), full.numbers.size());
    EXPECT_EQ(std::memcmp(lean.numbers.data(), full.numbers.data(), lean.numbers.size() * sizeof(float)), 0);
    EXPECT_EQ(lean.events, full.events);
    // Both sweepers pass the zone, and the sweeper meets the carried sensor.
    for (const char* e : {"enter Sweeper", "exit Sweeper", "enter Sensor", "exit Sensor", "stay Sensor"})
        EXPECT_NE(std::find(lean.events.begin(), lean.events.end(), e), lean.events.end()) << e;
    // Four floats are stored per step, starting with v.x, so index 4 * 30 is the X velocity in
    // step 30.
    EXPECT_NEAR(lean.numbers[4 * 30], 5.0f, 1e-3f);  // the move's velocity: 0.1 m per 0.02 s
}
