/*
 * Checks how a CameraBrain picks one VirtualCamera and moves the real camera to its view, by a cut
 * or a blend. The fixture puts a Camera and a brain on one object; tests add virtual cameras,
 * change priorities or targets, then step frames and read the brain's transform and the camera's
 * field of view. A change shows only after a step, and the step that starts a blend still shows
 * the old view, so a 1 s blend takes five steps.
 */
#include "engine/vcam/CameraBrain.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/vcam/VirtualCamera.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// A quarter second is exact in binary floating point, so four steps add up to exactly 1 s and
// blends end on a predictable frame.
constexpr float kStep = 0.25f;

void expectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    testing_support::expectNear(a, b, eps);
}

class CameraBrainTest : public RuntimeTest {
protected:
    CameraBrainTest() {
        SceneObject& o = scene().createObject("Main Camera");
        o.setTag("MainCamera");
        camera = &o.addComponent<Camera>();
        brain = &o.addComponent<CameraBrain>();
        // A linear curve makes the expected pose proportional to the elapsed time.
        brain->defaultBlend = {Ease::Linear, 1.0f};
    }
    VirtualCamera& vcam(const std::string& name, Vector3 at, int priority, float fov = 60) {
        SceneObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        auto& v = o.addComponent<VirtualCamera>();
        v.setPriority(priority);
        v.fieldOfView = fov;
        return v;
    }
    void step(int n = 1) { frames(n, kStep); }
    Vector3 shown() const { return brain->transform().position(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraBrainTest, TheLiveCameraIsTheHighestEnabledPriorityWithTiesToTheNewest) {
    VirtualCamera& play = vcam("play", {0, 10, 0}, 10);
    VirtualCamera& start = vcam("start", {0, 50, 0}, 13);
    step();
    EXPECT_EQ(brain->activeVirtualCamera(), &start);
    EXPECT_FALSE(brain->isBlending());  // the first view is a cut
    expectVec(shown(), {0, 50, 0});
    EXPECT_TRUE(start.isLive());
    EXPECT_FALSE(play.isLive());

    brain->defaultBlend.time = 0;  // cuts, to watch the choice alone
    struct Change {
        const char* what;
        std::function<void()> apply;
        VirtualCamera* expected;
    };
    // Priority 1 is below both others, so adding this camera does not change the choice yet.
    VirtualCamera& building = vcam("building", {5, 5, 5}, 1);
    // The entries build on each other: each starts from the priorities and enabled states left by
    // the one before. The entry that destroys start has to stay last, since earlier ones still use
    // it.
    const Change changes[] = {
        {"lowered below the play view", [&] { start.setPriority(9); }, &play},
        {"a higher one", [&] { building.setPriority(20); }, &building},
        {"raised to a tie, the raised one wins", [&] { start.setPriority(20); }, &start},
        {"lowered to a tie, the lowered one does not become the newest",
         [&] {
             // No frame runs between these calls, so the next step meets only the final tie at 25.
             // Raising start made it the newest again, and lowering building afterwards must not
             // take that from it.
             building.setPriority(30);
             start.setPriority(25);
             building.setPriority(25);
         },
         &start},
        {"re-enabling makes a camera the newest of its equals",
         [&] {
             building.setEnabled(false);
             building.setEnabled(true);
         },
         &building},
        {"an inactive object's camera does not count", [&] { building.sceneObject().setActive(false); },
         &start},
        {"a disabled one does not either", [&] { start.setEnabled(false); }, &play},
        {"a destroyed live camera hands over",
         [&] {
             // The previous entry disabled start, so it is enabled and stepped first; that way the
             // camera destroyed is the one being shown. Building is still inactive, which leaves
             // play.
             start.setEnabled(true);
             step();
             destroyImmediate(start.sceneObject());
         },
         &play},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        step();
        EXPECT_EQ(brain->activeVirtualCamera(), c.expected);
        expectVec(shown(), c.expected->transform().position());
    }
}

TEST_F(CameraBrainTest, BlendsPositionRotationAndFieldOfViewOverTheDefaultBlendTime) {
    VirtualCamera& a = vcam("a", {0, 0, 0}, 10, 40);
    VirtualCamera& b = vcam("b", {8, 4, 0}, 5, 80);
    b.transform().setEulerAngles({0, 90, 0});
    step();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);

    b.setPriority(20);
    step();  // the blend starts on the view that was shown
    EXPECT_TRUE(brain->isBlending());
    EXPECT_EQ(brain->activeVirtualCamera(), &b);
    expectVec(shown(), {0, 0, 0});
    // Two steps after the starting frame is 0.5 s, half the blend: position (4, 2, 0), field of
    // view (40 + 80) / 2 = 60 and a yaw of 45 degrees.
    step(2);
    expectVec(shown(), {4, 2, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    EXPECT_NEAR(math::angle(brain->transform().rotation(), math::euler(0, 45, 0)), 0.0f, 1e-2f);
    step(1);
    EXPECT_TRUE(brain->isBlending());
    step(1);  // 1 s after the change
    EXPECT_FALSE(brain->isBlending());
    expectVec(shown(), {8, 4, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
    // Losing the view does not disable a virtual camera; it stays a candidate for later.
    EXPECT_TRUE(a.isActiveAndEnabled());

    // The curve shapes the blend; a blend time of 0 cuts.
    brain->defaultBlend = {Ease::InQuad, 1.0f};
    b.setPriority(1);
    // The first of the three steps starts the blend, so 0.5 s has run. InQuad turns 0.5 into 0.25,
    // which puts the view a quarter of the way from (8, 4, 0) to a, at (6, 3, 0).
    step(3);
    expectVec(shown(), {8 - 8 * 0.25f, 4 - 4 * 0.25f, 0});
    brain->defaultBlend.time = 0;
    // The blend back to a is still running here, so the cut must also end a blend in progress.
    b.setPriority(30);
    step();
    EXPECT_FALSE(brain->isBlending());
    expectVec(shown(), {8, 4, 0});
}

TEST_F(CameraBrainTest, AChangeMidBlendStartsFromThePoseOnScreen) {
    VirtualCamera& a = vcam("a", {0, 0, 0}, 10);
    VirtualCamera& b = vcam("b", {8, 0, 0}, 5);
    VirtualCamera& c = vcam("c", {4, 8, 0}, 5);
    brain->defaultBlend.time = 2.0f;
    step();
    b.setPriority(20);
    // One step starts the blend and four run it: 1 s of the 2 s.
    step(5);  // half way to b
    expectVec(shown(), {4, 0, 0});

    brain->defaultBlend.time = 1.0f;  // read when a blend starts
    c.setPriority(30);
    step();
    expectVec(shown(), {4, 0, 0});  // no jump
    EXPECT_EQ(brain->blendDuration(), 1.0f);
    step(2);
    // Half way from (4, 0, 0) to c at (4, 8, 0). A start from b would give x = 6.
    expectVec(shown(), {4, 4, 0});  // from the mid pose, not from b
    step(2);
    EXPECT_FALSE(brain->isBlending());
    expectVec(shown(), {4, 8, 0});

    // Back to the earlier camera mid-blend: again from the pose on screen.
    c.setPriority(0);
    // Both drop to 0 before the next step, so a wins with 10. The blend leaves from (4, 8, 0), and
    // half way to the origin is (2, 4, 0).
    b.setPriority(0);
    step(3);
    expectVec(shown(), {2, 4, 0});
    EXPECT_EQ(brain->activeVirtualCamera(), &a);
}

TEST_F(CameraBrainTest, CamerasFollowAndLookAtTheirTargetsAndBlendsTrackThem) {
    SceneObject& player = scene().createObject("Player");
    player.transform().setPosition({10, 0, 0});
    VirtualCamera& close = vcam("close", {0, 0, 0}, 10);
    close.follow = player.transform();
    close.followOffset = {0, 6, -8};
    close.lookAt = player.transform();
    step();
    expectVec(shown(), {10, 6, -8});
    // The view direction is the target minus the camera: (10, 0, 0) - (10, 6, -8).
    expectVec(brain->transform().forward(), math::normalized({0, -6, 8}));

    // The offset in the target's axes turns with it.
    close.offsetInTargetSpace = true;
    player.transform().setEulerAngles({0, 90, 0});
    step();
    // A yaw of 90 degrees turns the offset's -8 along z into -8 along x; the height is unchanged.
    expectVec(shown(), {10 - 8, 6, 0});

    // A blend toward a moving camera ends on where it is then.
    VirtualCamera& overview = vcam("overview", {0, 40, 0}, 5);
    overview.transform().setEulerAngles({90, 0, 0});
    overview.setPriority(20);
    step();
    close.setPriority(30);
    for (int i = 0; i < 5; ++i) {  // the frame of the change, then 1 s
        player.transform().setPosition(player.transform().position() + Vector3(1, 0, 0));
        step();
    }
    EXPECT_FALSE(brain->isBlending());
    // The player ends at x = 15. A target pose frozen in the frame of the change, with the player
    // at 11, would end at x = 3 instead of 7.
    expectVec(shown(), {15 - 8, 6, 0});
}

TEST_F(CameraBrainTest, BlendsRunInScaledTimeUnlessTheBrainIgnoresTheTimeScale) {
    VirtualCamera& a = vcam("a", {0, 0, 0}, 10);
    vcam("b", {8, 0, 0}, 5).setPriority(20);
    (void)a;
    step();
    Time::setTimeScale(0);
    vcam("c", {0, 8, 0}, 40);
    // At scale 0 the blend starts but gains no time, so the view stays on b however many frames
    // run.
    step(4);
    EXPECT_TRUE(brain->isBlending());
    expectVec(shown(), {8, 0, 0});
    brain->ignoreTimeScale = true;
    // The starting frame has already passed, so four unscaled steps complete the 1 s.
    step(4);
    EXPECT_FALSE(brain->isBlending());
    expectVec(shown(), {0, 8, 0});
    // The scale is set through a static call rather than on an object of this test, so it is put
    // back for whatever runs next.
    Time::setTimeScale(1);
}

TEST_F(CameraBrainTest, FieldsAreRegisteredForSceneFiles) {
    VirtualCamera& v = vcam("v", {0, 0, 0}, 10);
    // Fields are reached by their registered string names; the value is then read through the
    // ordinary accessor to show that both use the same state.
    setField(v, "priority", Value(13));
    EXPECT_EQ(v.priority(), 13);
    setField(v, "fieldOfView", Value(35.0f));
    EXPECT_FLOAT_EQ(v.fieldOfView, 35.0f);
    EXPECT_TRUE(hasField(v, "follow"));
    EXPECT_TRUE(hasField(v, "followOffset"));
    EXPECT_TRUE(hasField(v, "lookAt"));

    Value blend = Value::object();
    blend.set("curve", Value("OutBack"));
    blend.set("time", Value(3.0f));
    setField(*brain, "defaultBlend", blend);
    EXPECT_EQ(brain->defaultBlend.curve, Ease::OutBack);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 3.0f);
    // The curve reads back as its name, not as a number, in the same form in which it was written.
    EXPECT_EQ(getField(*brain, "defaultBlend")["curve"].asString(), "OutBack");
}

}  // namespace
