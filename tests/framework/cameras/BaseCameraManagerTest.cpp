/*
 * Runs a camera manager over four rigs under a tagged parent and checks which rig is live after
 * each step. A switch makes its destination current at once; with a duration, the transition rig
 * shows the picture while it blends there, and further switches wait in a queue. Pushing and
 * popping is a separate path that activates and deactivates whole objects. initialize has to come
 * before any switch or push, and the tests also call it to start afresh. Time moves in frames of
 * 1/8 s in most tests, so positions and timelines can be worked out by hand.
 */
#include "framework/cameras/BaseCameraManager.h"

#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoExtensions.h"
#include "tests/framework/cameras/CameraTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using camera_test::makeRig;
using camera_test::Role;
using camera_test::TestRig;
using testing_support::expectNear;

namespace {

// Fixes the template's role type and adds nothing, so the tests exercise the base class's own
// behaviour.
class TestManager : public Telvo::BaseCameraManager<Role> {};
using Rig = Telvo::BaseCamera<Role>;

// Sends "ChangeCamera" without knowing the manager.
struct Requester : Component {
    // The role travels as the event's payload. The requester holds no pointer to the manager, so
    // this works through the dispatcher alone.
    void request(Role role) {
        Telvo::Event<Role> e("ChangeCamera", role);
        Telvo::TelvoExtensions::dispatchEvent(*this, e);
    }
};

// 1/8 s frames: the blend lengths below are whole numbers of frames, exactly.
constexpr float kFrame = 0.125f;

class BaseCameraManagerTest : public testing_support::RuntimeTest {
protected:
    // The parent is tagged before the manager is added, because the manager's Awake looks for the
    // tag. Child order matters too: the first rig created is the one that initialize makes live.
    // The distances of 16 and the fields of view 60, 30 and 90 give round values halfway through a
    // blend, and the transition rig starts far away so that a blend which fails to place it shows
    // up.
    BaseCameraManagerTest() {
        scene().createObject("Dispatcher").addComponent<Telvo::Dispatcher>();
        parent = &scene().createObject("Cameras");
        parent->setTag("CameraParentTag");
        start = &rig("Start", Role::Main, Vector3(0, 0, 0), 60);
        transition = &rig("Transition", Role::Transition, Vector3(100, 100, 100), 60, true);
        close = &rig("Close", Role::Close, Vector3(16, 0, 0), 30);
        wide = &rig("Wide", Role::Wide, Vector3(0, 16, 0), 90);
        manager = &scene().createObject("CameraManager").addComponent<TestManager>();
    }

    // The role and the transition flag are set in the setup callback handed to makeRig; position
    // and field of view can follow, since the tests call initialize later.
    TestRig& rig(const std::string& name, Role role, Vector3 at, float fov, bool isTransition = false) {
        TestRig& r = makeRig(
            scene(), name,
            [&](TestRig& x) {
                x._type = role;
                x._isTransitionCamera = isTransition;
            },
            &parent->transform());
        r.transform().setPosition(at);
        r.camera()->fieldOfView = fov;
        return r;
    }

    // The rigs whose camera (and listener) are on.
    std::vector<std::string> live() const {
        std::vector<std::string> out;
        for (TestRig* r : parent->getComponentsInChildren<TestRig>(true))
            if (r->cameraEnabled()) out.push_back(r->sceneObject().name());
        return out;
    }
    // Records a failure unless exactly one rig is live, but lets the test go on. With none live it
    // returns an empty name instead of reading the front of an empty list.
    std::string onlyLive() const {
        const auto l = live();
        EXPECT_EQ(l.size(), 1u) << "live rigs: " << ::testing::PrintToString(l);
        return l.empty() ? "" : l.front();
    }
    // Counts listeners wherever they are, not just those under the camera parent, so a listener
    // left on elsewhere would show.
    int enabledListeners() const { return static_cast<int>(AudioListener::enabledListeners().size()); }

    SceneObject* parent = nullptr;
    TestRig* start = nullptr;
    TestRig* transition = nullptr;
    TestRig* close = nullptr;
    TestRig* wide = nullptr;
    TestManager* manager = nullptr;
};

TEST_F(BaseCameraManagerTest, InitializeRegistersTheChildrenAndMakesTheFirstLive) {
    manager->initialize();
    EXPECT_EQ(manager->cameras(), (std::vector<Rig*>{start, transition, close, wide}));
    EXPECT_EQ(manager->transitionCamera(), transition);
    EXPECT_EQ(onlyLive(), "Start");
    EXPECT_EQ(enabledListeners(), 1);
    EXPECT_EQ(manager->activeCamera(), start->camera());
    EXPECT_EQ(manager->bringCamera(Role::Close), close);
    try {
        (void)manager->bringCamera(Role::Missing);
        // FAIL returns from the test without throwing, so the handler below cannot swallow it. The
        // same pattern is used wherever a message is compared.
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "[CameraManager::bringCamera] 'Missing' camera cannot be found!");
    }
    // A later rig of a role replaces an earlier one; initialising again registers anew.
    TestRig& second = rig("SecondClose", Role::Close, Vector3(0), 50);
    manager->initialize();
    EXPECT_EQ(manager->bringCamera(Role::Close), &second);
    // The replaced Close rig stays in the list; just the lookup by role changes. Five, not nine,
    // shows that the old registrations were cleared first.
    EXPECT_EQ(manager->cameras().size(), 5u);
    // Gives a deferred destroy the chance to take effect, so the next check would notice rigs
    // destroyed by the second initialize.
    frames(1);
    EXPECT_FALSE(start->isDestroyed());  // the rigs themselves stay
    EXPECT_EQ(onlyLive(), "Start");
}

TEST_F(BaseCameraManagerTest, InitializeSaysWhatTheSceneLacks) {
    SceneObject& stray = scene().createObject("Stray");
    stray.transform().setParent(&parent->transform());
    try {
        manager->initialize();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "[CameraManager::initialize] 'Stray' under 'Cameras' has no camera rig: give every child of "
            "the camera parent a rig component, or move the object elsewhere.");
    }
    // The stray is the last child, so four valid rigs precede it. None of them may stay registered
    // when initialize throws.
    EXPECT_EQ(manager->cameras().size(), 0u);  // nothing registered
    destroyImmediate(stray);
    // Leaves the parent tagged but empty, which is a different error from a child without a rig.
    // The fixture's rig pointers must not be used after this.
    for (TestRig* r : {start, transition, close, wide}) destroyImmediate(r->sceneObject());
    try {
        manager->initialize();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "[CameraManager::initialize] 'Cameras' holds no camera rig: add at least one rig as its child.");
    }
}

TEST_F(BaseCameraManagerTest, ManagerWithoutTaggedParentReportsIt) {
    // Removes the tagged parent along with the fixture's manager and rigs, so their pointers are
    // dead from here on and the test works with its own manager.
    scene().clear();
    LogCapture log;
    auto& m = scene().createObject("Lonely").addComponent<TestManager>();
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(
        log.entries().back().text,
        "[CameraManager::Awake] No object is tagged 'CameraParentTag': tag the object whose children are the "
        "camera rigs.");
    // A missing parent is logged when the manager wakes, but throws once the caller asks for the
    // rigs.
    EXPECT_THROW(m.initialize(), std::logic_error);
}

TEST_F(BaseCameraManagerTest, OnlyAFreshStartAndAFinishedBlendCallBack) {
    std::vector<std::string> calls;
    auto record = [&](Rig* r) { calls.push_back(r->sceneObject().name()); };
    struct Case {
        const char* name;
        Role to;
        float duration;
        std::string live;  // right after the call
        std::vector<std::string> callsAfterCall;
    };
    // The first row has a duration of 1 s and still shows no transition: a switch to the current
    // rig is dropped before its duration matters.
    const Case cases[] = {
        {"to the live rig: nothing", Role::Main, 1.0f, "Start", {}},
        {"duration 0: at once, no callback", Role::Close, 0.0f, "Close", {}},
        {"negative duration: at once", Role::Wide, -1.0f, "Wide", {}},
        {"a blend: the transition rig", Role::Close, 0.5f, "Transition", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // Puts Start back as the live rig, so the rows do not depend on each other.
        manager->initialize();
        manager->switchCamera(c.to, c.duration, Ease::Linear, record);
        EXPECT_EQ(onlyLive(), c.live);
        EXPECT_EQ(calls, c.callsAfterCall);
        // The destination is current straight after the call, even in the last row, where the
        // transition rig is the live one.
        EXPECT_EQ(manager->bringCamera(c.to), manager->currentCamera());
        // 8 frames are 1 s, twice the length of the longest blend that a row starts.
        frames(8, kFrame);  // any blend is over
        EXPECT_EQ(onlyLive(), manager->currentCamera()->sceneObject().name());
        // Only the blend calls back when it ends.
        const std::vector<std::string> afterwards =
            c.live == "Transition" ? std::vector<std::string>{"Close"} : c.callsAfterCall;
        EXPECT_EQ(calls, afterwards);
    }

    // The live rig is gone: the next switch goes live at once and calls back, blend or not.
    calls.clear();
    // The last row left Close current, so this takes away the rig that the next switch would blend
    // from.
    destroyImmediate(close->sceneObject());
    manager->switchCamera(Role::Wide, 1.0f, Ease::Linear, record);
    EXPECT_EQ(onlyLive(), "Wide");
    EXPECT_EQ(calls, (std::vector<std::string>{"Wide"}));
}

TEST_F(BaseCameraManagerTest, QueuedBlendsPlayInOrderWithOneLiveRigAtEveryFrame) {
    manager->initialize();
    std::vector<std::string> calls;
    auto record = [&](Rig* r) {
        // The frame number is part of the record. It equals the loop counter below because no
        // frame runs in this test before the loop.
        calls.push_back(r->sceneObject().name() + "@" + std::to_string(Time::frameCount()));
    };
    manager->switchCamera(Role::Close, 1.0f, Ease::Linear, record);
    manager->switchCamera(Role::Wide, 2.0f, Ease::Linear, record);
    EXPECT_EQ(manager->currentCamera(), wide);  // current at once: the next request blends from here
    // Both switches count as pending, since the first blend has not had a frame yet.
    EXPECT_EQ(manager->pendingSwitches(), 2u);

    std::string timeline;
    for (int frame = 1; frame <= 30; ++frame) {
        // The second blend covers frames 9 to 24, so this request falls inside it and its own 4
        // frames are 25 to 28.
        if (frame == 12)  // requested during the second blend: it waits for it
            manager->switchCamera(Role::Main, 0.5f, Ease::Linear, record);
        close->transform().setPosition(Vector3(16 + frame, 0, 0));  // the first destination keeps moving
        frames(1, kFrame);
        // Checked each frame, including those where a blend ends or the next begins: two
        // listeners, or none, for a single frame would fail.
        ASSERT_EQ(enabledListeners(), 1) << "frame " << frame;
        const std::string name = onlyLive();
        timeline += name == "Transition" ? "T" : name.substr(0, 1);
        // The first frame of a 2 s blend is 0.125 / 2 = 0.0625 of the way. Close is at x = 25 by
        // then, so the rig should be at (23.4375, 1, 0); starting from the old x = 16 would give
        // 15.
        if (frame == 9) {
            // The second blend begins from the first's destination as it is now.
            const Vector3 expected =
                math::lerp(close->transform().position(), wide->transform().position(), 0.0625f);
            expectNear(transition->transform().position(), expected, 1e-4f);
        }
    }
    // 8 frames to Close, which is live for one frame, 16 to Wide, likewise, 4 back to Start.
    EXPECT_EQ(timeline,
              "TTTTTTTC"
              "TTTTTTTTTTTTTTTW"
              "TTTS"
              "SS");
    // Each callback comes in the frame in which its destination goes live: 8, then 8 + 16 = 24,
    // then 24 + 4 = 28.
    EXPECT_EQ(calls, (std::vector<std::string>{"Close@8", "Wide@24", "Start@28"}));
    EXPECT_FALSE(manager->busy());
    EXPECT_EQ(manager->pendingSwitches(), 0u);
}

TEST_F(BaseCameraManagerTest, TheTransitionRigBlendsPlacementRotationAndFieldOfView) {
    manager->initialize();
    close->transform().setEulerAngles(Vector3(0, 90, 0));
    manager->switchCamera(Role::Close, 1.0f, Ease::Linear);
    // 4 frames are 0.5 s, half of the blend. Position goes from 0 to 16 and gives 8, yaw from 0 to
    // 90 gives 45, and field of view from 60 to 30 gives 45.
    frames(4, kFrame);
    expectNear(transition->transform().position(), Vector3(8, 0, 0), 1e-4f);
    EXPECT_NEAR(math::angle(transition->transform().rotation(), math::euler(0, 45, 0)), 0, 0.05f);
    EXPECT_FLOAT_EQ(transition->FOV(), 45);
    // A frame without time leaves the blend where it is.
    frames(1, 0.0f);
    expectNear(transition->transform().position(), Vector3(8, 0, 0), 1e-4f);
    EXPECT_TRUE(manager->busy());
}

TEST_F(BaseCameraManagerTest, AnOvershootingCurveStopsAtTheDestinationAndMayEndEarly) {
    manager->initialize();
    manager->switchCamera(Role::Close, 1.0f, Ease::OutBack);
    float furthest = 0;
    int framesTaken = 0;
    // The second condition makes sure that at least one frame runs, and the limit of 100 below
    // ends the test if the blend never finishes; its full length is 60 frames.
    while (manager->busy() || framesTaken == 0) {
        frames(1, 1.0f / 60.0f);
        ++framesTaken;
        // The transition rig waits at x = 100, so a first frame that left it there would break the
        // bound below, just as an overshoot would.
        furthest = std::max(furthest, transition->transform().position().x);
        ASSERT_LT(framesTaken, 100);
    }
    EXPECT_LE(furthest, 16.0f);
    // OutBack passes 1 at a little over half its time.
    EXPECT_LT(framesTaken, 45);
    EXPECT_EQ(onlyLive(), "Close");
}

TEST_F(BaseCameraManagerTest, AnInstantSwitchDuringABlendWaitsItsTurn) {
    // Asked for while the blend runs, or in the frame it was asked for, before it has begun.
    struct Case {
        int framesBefore;
        const char* timeline;
    };
    // The blend takes 4 frames. After 2 of them one transition frame is left before Close shows,
    // hence TC and then Wide; with none run the whole blend is still to come, TTTC, and Wide
    // follows in the fifth frame.
    for (const Case c : {Case{2, "TCWWW"}, Case{0, "TTTCW"}}) {
        SCOPED_TRACE(c.framesBefore);
        manager->initialize();
        manager->switchCamera(Role::Close, 0.5f, Ease::Linear);
        frames(c.framesBefore, kFrame);
        manager->switchCamera(Role::Wide, 0.0f, Ease::Linear);
        // Current already, although Wide goes live later: the current rig is the end of the queue,
        // not the picture on screen.
        EXPECT_EQ(manager->currentCamera(), wide);
        std::string timeline;
        for (int i = 0; i < 5; ++i) {
            frames(1, kFrame);
            timeline += onlyLive().substr(0, 1);
        }
        EXPECT_EQ(timeline, c.timeline);
    }
}

// A blend asked for while another runs leaves the running one's picture where it is.
TEST_F(BaseCameraManagerTest, ABlendQueuedDuringABlendDoesNotMoveTheTransitionRig) {
    manager->initialize();
    manager->switchCamera(Role::Close, 1.0f, Ease::Linear);
    frames(4, kFrame);
    const Vector3 midway = transition->transform().position();
    expectNear(midway, Vector3(8, 0, 0), 1e-4f);
    // No frame runs after this call, so any movement seen next would come from the request itself.
    manager->switchCamera(Role::Wide, 1.0f, Ease::Linear);
    expectNear(transition->transform().position(), midway, 1e-4f);
    EXPECT_EQ(onlyLive(), "Transition");
}

TEST_F(BaseCameraManagerTest, PushThenPopRestoresThePreviousRig) {
    manager->initialize();
    manager->pushCamera(Role::Close);
    // Unlike a switch, which turns cameras and listeners on and off, a push deactivates the whole
    // object of the rig it leaves.
    EXPECT_FALSE(start->sceneObject().activeSelf());
    EXPECT_TRUE(close->sceneObject().activeSelf());
    EXPECT_EQ(manager->currentCamera(), close);
    EXPECT_EQ(manager->activeCamera(), close->camera());
    // Activating an object leaves its camera's enabled state alone (initialize turned it off).
    EXPECT_FALSE(close->camera()->enabled());
    manager->pushCamera(Role::Wide);
    // Two pushes give depth 2; Start was current without being pushed, and two pops lead back to
    // it.
    EXPECT_EQ(manager->stackDepth(), 2u);
    manager->popCamera();
    EXPECT_EQ(manager->currentCamera(), close);
    EXPECT_FALSE(wide->sceneObject().activeSelf());
    manager->popCamera();
    EXPECT_EQ(manager->currentCamera(), start);
    EXPECT_TRUE(start->sceneObject().activeSelf());
    EXPECT_FALSE(close->sceneObject().activeSelf());
    EXPECT_TRUE(start->camera()->isActiveAndEnabled());

    try {
        manager->popCamera();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "[CameraManager::popCamera] The camera stack is empty: pushCamera before popCamera.");
    }
    // The lookup fails before anything is changed, so Start stays active and the stack stays
    // empty.
    EXPECT_THROW(manager->pushCamera(Role::Missing), std::logic_error);
    EXPECT_TRUE(start->sceneObject().activeSelf());  // nothing changed
    EXPECT_EQ(manager->stackDepth(), 0u);
}

TEST_F(BaseCameraManagerTest, ChangeCameraBlendsLinearlyForOneSecondWithoutAReference) {
    manager->initialize();
    Requester& requester = scene().createObject("Trigger").addComponent<Requester>();
    requester.request(Role::Close);
    EXPECT_EQ(manager->currentCamera(), close);
    frames(4, kFrame);
    expectNear(transition->transform().position(), Vector3(8, 0, 0), 1e-4f);  // linear: halfway at 0.5 s
    frames(4, kFrame);
    EXPECT_EQ(onlyLive(), "Close");
    // Disabled, the manager no longer hears it.
    manager->setEnabled(false);
    requester.request(Role::Wide);
    EXPECT_EQ(manager->currentCamera(), close);
}

TEST_F(BaseCameraManagerTest, ABlendWithoutTransitionRigSaysHowToGetOne) {
    // Three ordinary rigs remain, which is enough for initialize. The lack of a transition rig
    // comes up when a blend is asked for.
    destroyImmediate(transition->sceneObject());
    manager->initialize();
    try {
        manager->switchCamera(Role::Close, 1.0f, Ease::Linear);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "[CameraManager::switchCamera] No transition camera to blend to 'Close' with: mark one rig "
            "under 'CameraParentTag' as transition camera and call initialize, or switch with duration 0.");
    }
    // The throw comes before the destination is made current, so the manager can still be used
    // from Start.
    EXPECT_EQ(manager->currentCamera(), start);
    EXPECT_EQ(onlyLive(), "Start");
}

TEST_F(BaseCameraManagerTest, ADestroyedDestinationDropsItsBlend) {
    manager->initialize();
    manager->switchCamera(Role::Close, 1.0f, Ease::Linear);
    frames(2, kFrame);
    // Two of the blend's 8 frames have run, so the destination vanishes in the middle of it. The
    // manager notices in its next late update, hence the frame below.
    destroyImmediate(close->sceneObject());
    LogCapture log;
    frames(1, kFrame);
    EXPECT_FALSE(manager->busy());
    // The transition rig is switched off with the dropped blend, and no rig is current until the
    // next switch.
    EXPECT_FALSE(transition->cameraEnabled());
    EXPECT_EQ(manager->currentCamera(), nullptr);
    // With nothing live, the next switch goes live at once.
    manager->switchCamera(Role::Wide, 1.0f, Ease::Linear);
    EXPECT_TRUE(wide->cameraEnabled());
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(
        log.entries().front().text,
        "[CameraManager::LateUpdate] A camera switch was dropped: a rig of the running blend was destroyed.");
}

}  // namespace
