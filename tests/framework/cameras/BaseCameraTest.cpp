#include "framework/cameras/BaseCamera.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/framework/cameras/CameraTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace engine;
using camera_test::makeRig;
using camera_test::TestRig;
using Telvo::CameraUpdateMethod;
using testing_support::expectNear;

namespace {

// Records, in its own update (which runs after the rig's), where the rig is, and counts the
// physics steps of each frame.
struct Probe : Component {
    Transform* watched = nullptr;
    Vector3 atUpdate{0};
    int fixedSteps = 0;
    void update() override { atUpdate = watched->position(); }
    void fixedUpdate() override { ++fixedSteps; }
};

class BaseCameraTest : public testing_support::RuntimeTest {
protected:
    Transform& object(const std::string& name, Vector3 position = Vector3(0), Vector3 euler = Vector3(0)) {
        Transform& t = scene().createObject(name).transform();
        t.setPosition(position);
        t.setEulerAngles(euler);
        return t;
    }
};

TEST_F(BaseCameraTest, FollowsWithTheOffsetInTheTargetsAxesInItsOwnPassOnly) {
    for (CameraUpdateMethod method :
         {CameraUpdateMethod::Default, CameraUpdateMethod::Fixed, CameraUpdateMethod::Late}) {
        SCOPED_TRACE(Telvo::toString(method));
        scene().clear();
        // The target is turned 90 degrees to the right: its forward is world +X.
        Transform& target = object("Target", Vector3(1, 0, 2), Vector3(0, 90, 0));
        TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
            r._target.reset(&target);
            r._updateMethod = method;
            r._positionOffset = Vector3(0, 2, -5);
            r._rotationOffset = Vector3(10, 0, 0);
            r.changeFollowStates(true, true, true);
        });
        // Placed at creation already: 5 behind (along -X) and 2 above the target.
        expectNear(rig.transform().position(), Vector3(-4, 2, 2), 1e-4f);
        Probe& probe = scene().createObject("Probe").addComponent<Probe>();
        probe.watched = &rig.transform();

        Vector3 expected = rig.transform().position();
        // 5 ms frames: a physics step (20 ms) comes every fourth frame only.
        for (int i = 1; i <= 12; ++i) {
            target.setPosition(Vector3(1 + i, 0.5f * i, 2));
            const Vector3 before = rig.transform().position();
            probe.fixedSteps = 0;
            frames(1, 0.005f);
            const bool movesThisFrame = method != CameraUpdateMethod::Fixed || probe.fixedSteps > 0;
            if (movesThisFrame) expected = Vector3(-4 + i, 2 + 0.5f * i, 2);
            expectNear(rig.transform().position(), expected, 1e-4f);
            // Physics steps come before the normal per-frame pass, the late pass after it.
            expectNear(probe.atUpdate, method == CameraUpdateMethod::Late ? before : expected, 1e-4f);
        }
        // Looking along the target's forward, pitched down by the rotation offset.
        const float s = std::sin(10 * math::kDeg2Rad), co = std::cos(10 * math::kDeg2Rad);
        expectNear(rig.transform().forward(), Vector3(co, -s, 0), 1e-4f);
    }
}

TEST_F(BaseCameraTest, LockedAxesHoldTheFirstTargetsCreationCoordinate) {
    Transform& target = object("Target", Vector3(0, 3, 0));
    TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
        r._target.reset(&target);
        r._positionOffset = Vector3(0, 10, -6);
        r.changeFollowStates(true, false, true);
    });
    for (float y : {8.0f, -2.0f, 0.5f}) {
        target.setPosition(Vector3(4, y, 1));
        frames(1);
        expectNear(rig.transform().position(), Vector3(4, 13, -5), 1e-4f);
    }
    // Another target at another height: the height stays the one captured from the first.
    Transform& other = object("Other", Vector3(-2, 50, 7));
    rig.changeTarget(&other, true);
    frames(1);
    expectNear(rig.transform().position(), Vector3(-2, 13, 1), 1e-4f);
}

TEST_F(BaseCameraTest, WithoutATargetTheRigStaysAndLockedAxesReadZero) {
    TestRig& rig = makeRig(scene(), "Rig", [](TestRig& r) { r._positionOffset = Vector3(0, 1, 0); });
    rig.transform().setPosition(Vector3(5, 5, 5));
    frames(3);
    expectNear(rig.transform().position(), Vector3(5, 5, 5), 0);
    // A target given later: the creation-time coordinate of the locked axes is zero.
    Transform& target = object("Target", Vector3(2, 7, 3));
    rig.changeFollowStates(true, false, true);
    rig.changeTarget(&target, true);
    frames(1);
    expectNear(rig.transform().position(), Vector3(2, 1, 3), 1e-5f);
}

TEST_F(BaseCameraTest, SmoothingConvergesLikeACriticallyDampedSpring) {
    Transform& target = object("Target");
    TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
        r._target.reset(&target);
        r._useSmooth = true;
        r._smoothTime = 0.1f;
        r.changeFollowStates(true, true, true);
    });
    target.setPosition(Vector3(10, 0, 0));
    // From rest, the distance left after t seconds is (1 + wt) e^(-wt) with w = 2 / smoothTime.
    auto left = [](float t) {
        const float wt = 2.0f * t / 0.1f;
        return (1.0f + wt) * std::exp(-wt);
    };
    float elapsed = 0;
    for (int steps : {5, 5, 10, 30}) {
        frames(steps, 0.01f);
        elapsed += 0.01f * static_cast<float>(steps);
        const float remaining = (10.0f - rig.transform().position().x) / 10.0f;
        EXPECT_NEAR(remaining, left(elapsed), 0.01f) << "after " << elapsed << " s";
    }
    EXPECT_GT(rig.transform().position().x, 9.99f);
    EXPECT_LE(rig.transform().position().x, 10.0f);  // no overshoot
}

TEST_F(BaseCameraTest, SmoothedRotationClosesTheSameShareOfTheGapEachStep) {
    struct Case {
        CameraUpdateMethod method;
        float frameSeconds;
        float perStep;  // step length / rotation time
    };
    for (const Case& c : {Case{CameraUpdateMethod::Default, 1.0f / 60.0f, (1.0f / 60.0f) / 0.5f},
                          Case{CameraUpdateMethod::Fixed, 0.02f, 0.02f / 0.5f}}) {
        SCOPED_TRACE(Telvo::toString(c.method));
        scene().clear();
        Transform& target = object("Target");
        TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
            r._target.reset(&target);
            r._updateMethod = c.method;
            r._useSmooth = true;
            r._rotationTime = 0.5f;
        });
        target.setEulerAngles(Vector3(0, 90, 0));
        frames(10, c.frameSeconds);
        const float expected = 90.0f * std::pow(1.0f - c.perStep, 10.0f);
        EXPECT_NEAR(math::angle(rig.transform().rotation(), target.rotation()), expected, 0.05f);
    }
}

TEST_F(BaseCameraTest, WithoutSmoothingTheRigHasNoLag) {
    Transform& target = object("Target");
    TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
        r._target.reset(&target);
        r._positionOffset = Vector3(1, 2, 3);
        r.changeFollowStates(true, true, true);
    });
    for (int i = 0; i < 20; ++i) {
        target.setPosition(Vector3(std::sin(i * 0.7f) * 9, i * 0.3f, -i * 1.1f));
        target.setEulerAngles(Vector3(0, i * 17.0f, 0));
        frames(1);
        expectNear(rig.transform().position(), target.transformPoint(Vector3(1, 2, 3)), 1e-4f);
        EXPECT_LT(math::angle(rig.transform().rotation(), target.rotation()), 0.05f);
    }
}

// A hand-over glides: no step moves the rig much further than the targets themselves move.
TEST_F(BaseCameraTest, ATargetChangeHandsOverWithinOneSecondWithoutAJump) {
    for (CameraUpdateMethod method :
         {CameraUpdateMethod::Default, CameraUpdateMethod::Fixed, CameraUpdateMethod::Late}) {
        SCOPED_TRACE(Telvo::toString(method));
        scene().clear();
        Transform& a = object("A", Vector3(0, 0, 0));
        Transform& b = object("B", Vector3(12, 0, 0), Vector3(0, 90, 0));
        TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
            r._target.reset(&a);
            r._updateMethod = method;
            r._positionOffset = Vector3(0, 3, -4);
            r.changeFollowStates(true, true, true);
        });
        ASSERT_NE(rig.transitionTarget(), nullptr);
        EXPECT_EQ(rig.transitionTarget()->sceneObject().name(), "__TransitionTarget_Rig");
        EXPECT_EQ(rig.transitionTarget()->parent(), &rig.transform());

        rig.changeTarget(&b, false);
        EXPECT_TRUE(rig.isHandingOver());
        EXPECT_EQ(rig.handOverTarget(), &b);
        Vector3 last = rig.transform().position();
        float largestStep = 0;
        int framesTaken = 0;
        while (rig.isHandingOver() && framesTaken < 200) {
            b.setPosition(b.position() + Vector3(0, 0, 0.05f));  // the new target keeps moving
            frames(1);
            ++framesTaken;
            largestStep = std::max(largestStep, math::distance(last, rig.transform().position()));
            last = rig.transform().position();
        }
        // One second of game time, at 60 frames per second (physics steps of 20 ms may take a
        // frame or two more to add up to it).
        EXPECT_GE(framesTaken, 59);
        EXPECT_LE(framesTaken, 63);
        EXPECT_EQ(rig.target(), &b);
        // The hand-over object travels 12 units in a second and turns the offset by 90 degrees:
        // well under half a unit a step.
        EXPECT_LT(largestStep, 0.75f);
        // On the new target exactly, from the last step of the hand-over on.
        expectNear(rig.transform().position(), b.transformPoint(Vector3(0, 3, -4)), 1e-3f);
        b.setPosition(b.position() + Vector3(1, 0, 0));
        frames(2);
        expectNear(rig.transform().position(), b.transformPoint(Vector3(0, 3, -4)), 1e-4f);
    }
}

TEST_F(BaseCameraTest, AHandOverDuringAHandOverStartsWhereTheFirstHadGot) {
    Transform& a = object("A", Vector3(0, 0, 0));
    Transform& b = object("B", Vector3(10, 0, 0));
    Transform& c = object("C", Vector3(10, 0, 20));
    TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
        r._target.reset(&a);
        r._positionOffset = Vector3(0, 5, -5);
        r.changeFollowStates(true, true, true);
    });
    rig.changeTarget(&b, false);
    frames(31);  // halfway
    const Vector3 halfway = rig.transform().position();
    expectNear(halfway, Vector3(5, 5, -5), 0.1f);
    rig.changeTarget(&c, false);
    frames(1);
    EXPECT_LT(math::distance(halfway, rig.transform().position()), 0.5f);
    frames(61);
    EXPECT_FALSE(rig.isHandingOver());
    expectNear(rig.transform().position(), Vector3(10, 5, 15), 1e-4f);
}

TEST_F(BaseCameraTest, InstantChangeAndHandOverFromNoTarget) {
    Transform& a = object("A", Vector3(0, 0, 0));
    Transform& b = object("B", Vector3(30, 0, 0));
    TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
        r._target.reset(&a);
        r._positionOffset = Vector3(0, 2, 0);
        r.changeFollowStates(true, true, true);
    });
    rig.changeTarget(&b, false);
    frames(10);
    // An instant change ends the hand-over: the next step is on the new target, and the object
    // it was handing over to is never moved.
    rig.changeTarget(&a, true);
    frames(1);
    EXPECT_FALSE(rig.isHandingOver());
    expectNear(rig.transform().position(), Vector3(0, 2, 0), 1e-5f);
    expectNear(b.position(), Vector3(30, 0, 0), 0);

    // Without a target, a hand-over starts from where the rig looks from.
    rig.changeTarget(nullptr, true);
    rig.transform().setPosition(Vector3(-10, 2, 0));
    rig.changeTarget(&b, false);
    frames(1);
    EXPECT_LT(math::distance(rig.transform().position(), Vector3(-10, 2, 0)), 1.0f);
    frames(61);
    expectNear(rig.transform().position(), Vector3(30, 2, 0), 1e-4f);
}

TEST_F(BaseCameraTest, PausedRigsStayAndCamerasSwitchWithTheirListeners) {
    Transform& target = object("Target");
    TestRig& rig = makeRig(scene(), "Rig", [&](TestRig& r) {
        r._target.reset(&target);
        r.changeFollowStates(true, true, true);
    });
    rig.stopFollow();
    target.setPosition(Vector3(3, 0, 0));
    frames(2);
    expectNear(rig.transform().position(), Vector3(0), 0);
    rig.startFollow();
    frames(1);
    expectNear(rig.transform().position(), Vector3(3, 0, 0), 0);

    rig.disableCamera();
    EXPECT_FALSE(rig.camera()->enabled());
    EXPECT_FALSE(rig.audioListener()->enabled());
    EXPECT_TRUE(rig.sceneObject().activeSelf());
    target.setPosition(Vector3(4, 0, 0));
    frames(1);
    expectNear(rig.transform().position(), Vector3(4, 0, 0), 0);  // follows with its camera off
    rig.enableCamera();
    EXPECT_EQ(AudioListener::active(), rig.audioListener());
    rig.setFOV(42);
    EXPECT_FLOAT_EQ(rig.camera()->fieldOfView, 42);
    EXPECT_FLOAT_EQ(rig.FOV(), 42);
}

TEST_F(BaseCameraTest, ARigWithoutCameraOrListenerSaysWhatToAdd) {
    SceneObject& bare = scene().createObject("Bare");
    TestRig& rig = bare.addComponent<TestRig>();
    try {
        rig.enableCamera();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "[BaseCamera::enableCamera] 'Bare' has no Camera component: add a Camera to the rig's object");
    }
    EXPECT_THROW((void)rig.FOV(), std::logic_error);
    bare.addComponent<Camera>();
    try {
        rig.disableCamera();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "[BaseCamera::disableCamera] 'Bare' has no AudioListener component: add an AudioListener to "
            "the rig's object");
    }
    EXPECT_TRUE(bare.getComponent<Camera>()->enabled());  // nothing changed
}

TEST_F(BaseCameraTest, TheHandOverObjectGoesWithTheRig) {
    TestRig& rig = makeRig(scene(), "Rig");
    Ref<Transform> handOver(rig.transitionTarget());
    ASSERT_TRUE(handOver);
    destroy(&rig);  // only the component
    frames(1);
    EXPECT_FALSE(handOver);
}

}  // namespace
