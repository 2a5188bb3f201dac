// Trigger enter/stay/exit: who gets the calls, when, and in which order.

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using physics_test::Recorder;

namespace {

class TriggerTest : public physics_test::PhysicsTest {
protected:
    // A static trigger at the origin and a kinematic box mover at x = -3, both with recorders.
    TriggerTest()
        : tuft(box("Tuft", {0, 0, 0}, Vector3(1), true)),
          mover(box("Mover", {-3, 0, 0})),
          tuftLog(tuft.addComponent<Recorder>()),
          moverLog(mover.addComponent<Recorder>()) {
        body(mover, true);
    }

    // Moves the mover by setting its transform, one step per position.
    void driveTo(float x) {
        mover.transform().setPosition({x, 0, 0});
        steps(1);
    }

    SceneObject& tuft;
    SceneObject& mover;
    Recorder& tuftLog;
    Recorder& moverLog;
};

TEST_F(TriggerTest, KinematicMoverMovedByItsTransformEntersStaysAndExits) {
    // Unit boxes overlap while |x| < 1: from x = -0.9 (step 7) to x = 0.9 (step 13).
    std::vector<int> enterSteps, exitSteps;
    for (int k = 0; k <= 16; ++k) {
        const size_t before = tuftLog.log.size();
        driveTo(-3.0f + 0.3f * static_cast<float>(k));
        for (size_t i = before; i < tuftLog.log.size(); ++i) {
            if (tuftLog.log[i] == "enter Mover") enterSteps.push_back(k);
            if (tuftLog.log[i] == "exit Mover") exitSteps.push_back(k);
        }
    }
    EXPECT_EQ(enterSteps, std::vector<int>{7});
    EXPECT_EQ(exitSteps, std::vector<int>{14});
    EXPECT_EQ(tuftLog.count("stay Mover"), 6);
    // The mover's side hears the same, naming the trigger.
    EXPECT_EQ(moverLog.count("enter Tuft"), 1);
    EXPECT_EQ(moverLog.count("stay Tuft"), 6);
    EXPECT_EQ(moverLog.count("exit Tuft"), 1);
    EXPECT_EQ(moverLog.log.size(), 8u);
}

// A mover sinking 5 cm into the top of the trigger slides off its edge a centimetre per step:
// the contact normal stays upright while it slides, the case where old contact points linger.
struct SlideCase {
    const char* name;
    int shape;  // 0 box 0.5, 1 sphere r 0.25, 2 capsule r 0.25 h 1 (upright)
    float y;
    float exitX;  // where the overlap ends
};

class SlideOffTest : public physics_test::PhysicsTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideOffTest, ExitComesAtTheStepTheShapesPart) {
    const SlideCase& c = GetParam();
    SceneObject& zone = box("Zone", {0, 0, 0}, Vector3(1), true);
    auto& log = zone.addComponent<Recorder>();
    SceneObject& mover = scene().createObject("Mover");
    mover.transform().setPosition({0.3f, c.y, 0});
    if (c.shape == 0) mover.addComponent<BoxCollider>().setSize(Vector3(0.5f));
    if (c.shape == 1) mover.addComponent<SphereCollider>().setRadius(0.25f);
    if (c.shape == 2) {
        auto& cap = mover.addComponent<CapsuleCollider>();
        cap.setRadius(0.25f);
        cap.setHeight(1);
    }
    body(mover, true);
    steps(1);
    ASSERT_EQ(log.log, std::vector<std::string>{"enter Mover"}) << c.name;
    int exitStep = -1, expected = -1;
    for (int k = 1; k <= 60; ++k) {
        const float x = 0.3f + 0.01f * static_cast<float>(k) + 0.005f;
        if (expected < 0 && x > c.exitX) expected = k;
        mover.transform().setPosition({x, c.y, 0});
        steps(1);
        if (exitStep < 0 && log.log.back() == "exit Mover") exitStep = k;
    }
    EXPECT_EQ(exitStep, expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, SlideOffTest,
                         ::testing::Values(SlideCase{"box", 0, 0.7f, 0.75f},
                                           SlideCase{"sphere", 1, 0.7f, 0.65f},
                                           SlideCase{"capsule", 2, 0.95f, 0.65f}));

TEST_F(TriggerTest, LeavingOneTriggerAndEnteringTheNextInOneStepExitsFirst) {
    SceneObject& next = box("Next", {2.2f, 0, 0}, Vector3(1), true);
    driveTo(-0.5f);
    moverLog.clear();
    driveTo(1.7f);  // out of Tuft, into Next
    EXPECT_EQ(moverLog.log, (std::vector<std::string>{"exit Tuft", "enter Next"}));
    (void)next;
}

TEST_F(TriggerTest, DisablingTheColliderExitsAtTheNextStepAndEnablingEntersAgain) {
    driveTo(0);
    ASSERT_EQ(tuftLog.count("enter Mover"), 1);
    tuftLog.clear();
    moverLog.clear();

    auto* trigger = tuft.getComponent<BoxCollider>();
    trigger->setEnabled(false);
    EXPECT_TRUE(tuftLog.log.empty());  // nothing until the step
    steps(1);
    EXPECT_EQ(tuftLog.log, std::vector<std::string>{"exit Mover"});
    EXPECT_EQ(moverLog.log, std::vector<std::string>{"exit Tuft"});
    EXPECT_TRUE(Physics::raycastAll({0, 5, 0}, {0, -1, 0}).size() == 1);  // only the mover is left
    steps(3);
    EXPECT_EQ(tuftLog.log.size(), 1u);

    trigger->setEnabled(true);
    steps(1);
    EXPECT_EQ(tuftLog.log.back(), "enter Mover");
}

TEST_F(TriggerTest, DisablingAndEnablingBetweenTwoStepsChangesNothing) {
    driveTo(0);
    tuftLog.clear();
    auto* trigger = tuft.getComponent<BoxCollider>();
    trigger->setEnabled(false);
    trigger->setEnabled(true);
    steps(1);
    EXPECT_EQ(tuftLog.log, std::vector<std::string>{"stay Mover"});
}

TEST_F(TriggerTest, DeactivatingAnObjectExitsOnlyTowardTheSideStillActive) {
    driveTo(0);
    tuftLog.clear();
    moverLog.clear();
    mover.setActive(false);
    steps(1);
    EXPECT_EQ(tuftLog.log, std::vector<std::string>{"exit Mover"});
    EXPECT_TRUE(moverLog.log.empty());

    mover.setActive(true);
    steps(1);
    EXPECT_EQ(tuftLog.log.back(), "enter Mover");
    EXPECT_EQ(moverLog.log, std::vector<std::string>{"enter Tuft"});
}

TEST_F(TriggerTest, DestroyingAColliderInsideATriggerEndsThePairOnce) {
    driveTo(0);
    tuftLog.clear();
    destroy(mover.getComponent<BoxCollider>());
    frames(1, 0.001f);  // no step: the exit comes with the destruction
    EXPECT_EQ(tuftLog.log, std::vector<std::string>{"exit Mover"});
    steps(3);
    EXPECT_EQ(tuftLog.log.size(), 1u);
    EXPECT_EQ(Physics::world().pairCount(), 0);
}

TEST_F(TriggerTest, AHandlerThatDestroysTheOtherObjectStopsItsFurtherCalls) {
    struct Eater : Component {
        void onTriggerEnter(Collider& other) override { destroyImmediate(&other.sceneObject()); }
    };
    tuft.addComponent<Eater>();
    Ref<SceneObject> moverRef(mover);
    driveTo(0);
    // The tuft's side is called first (it was enabled first): the recorder hears the enter, the
    // eater then eats the mover, the pair ends at once, and the mover's side hears nothing.
    EXPECT_EQ(tuftLog.log, (std::vector<std::string>{"enter Mover", "exit Mover"}));
    EXPECT_FALSE(moverRef);
    steps(2);
    EXPECT_EQ(tuftLog.log.size(), 2u);
}

TEST_F(TriggerTest, AHandlerThatDestroysAThirdColliderInTheSameStepNeverLeavesAnExitWithoutItsEnter) {
    // Two movers enter in one step; the first enter heard destroys the other mover, whose enter is
    // still to come in that step: it must get neither, not an exit alone.
    struct Eater : Component {
        std::vector<Ref<SceneObject>> prey;
        void onTriggerEnter(Collider& other) override {
            for (auto& p : prey)
                if (p && p.get() != &other.sceneObject()) {
                    destroyImmediate(p.get());
                    break;
                }
            prey.clear();
        }
    };
    SceneObject& second = box("Second", {-3, 0.2f, 0});
    body(second, true);
    Recorder& secondLog = second.addComponent<Recorder>();
    auto& eater = tuft.addComponent<Eater>();
    eater.prey = {Ref<SceneObject>(mover), Ref<SceneObject>(second)};
    steps(1);
    second.transform().setPosition({0, 0.2f, 0});
    driveTo(0);
    steps(2);
    const auto& log = tuftLog.log;
    const bool moverAte = std::find(log.begin(), log.end(), "enter Mover") != log.end();
    const std::string eaten = moverAte ? "Second" : "Mover";
    const std::string survivor = moverAte ? "Mover" : "Second";
    EXPECT_EQ(tuftLog.count("enter " + survivor), 1);
    EXPECT_EQ(tuftLog.count("enter " + eaten), tuftLog.count("exit " + eaten)) << ::testing::PrintToString(log);
    EXPECT_EQ(tuftLog.count("exit " + eaten), 0) << ::testing::PrintToString(log);
    (void)secondLog;
}

TEST_F(TriggerTest, StaticCollidersMovedIntoATriggerReportNothing) {
    SceneObject& rock = box("Rock", {5, 0, 0});
    auto& rockLog = rock.addComponent<Recorder>();
    rock.transform().setPosition({0, 0, 0.2f});
    steps(3);
    EXPECT_EQ(tuftLog.count("enter Rock"), 0);
    EXPECT_TRUE(rockLog.log.empty());
}

TEST_F(TriggerTest, ChildColliderOfABodyAlsoReportsToTheBodysObject) {
    // A vehicle with its blade as a child collider on its own layer, like the game's saw.
    SceneObject& vehicle = scene().createObject("Vehicle");
    vehicle.transform().setPosition({-3, 0, 0});
    body(vehicle, true);
    auto& vehicleLog = vehicle.addComponent<Recorder>();
    SceneObject& blade = box("Blade", {0, 0, 0}, Vector3(0.5f));
    blade.setLayer(10);
    blade.transform().setParent(&vehicle.transform(), false);
    blade.transform().setLocalPosition({0.5f, 0, 0});
    auto& bladeLog = blade.addComponent<Recorder>();

    vehicle.transform().setPosition({-0.5f, 0, 0});
    steps(1);
    EXPECT_EQ(bladeLog.log, std::vector<std::string>{"enter Tuft"});
    EXPECT_EQ(vehicleLog.log, std::vector<std::string>{"enter Tuft"});
    EXPECT_EQ(tuftLog.log, std::vector<std::string>{"enter Blade"});
    EXPECT_EQ(blade.getComponent<BoxCollider>()->attachedRigidbody(), vehicle.getComponent<Rigidbody>());

    // Layers 0 and 10 no longer meet: the pair ends; a blade on another layer is unaffected.
    Physics::ignoreLayerCollision(0, 10);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(10, 0));
    steps(1);
    EXPECT_EQ(tuftLog.log.back(), "exit Blade");
    steps(1);
    EXPECT_EQ(tuftLog.log.size(), 2u);
    blade.setLayer(11);
    steps(1);
    EXPECT_EQ(tuftLog.log.back(), "enter Blade");
}

TEST_F(TriggerTest, LayerNumbersOutsideTheMatrixAreRefused) {
    EXPECT_THROW(Physics::ignoreLayerCollision(0, 32), std::out_of_range);
    EXPECT_THROW((void)Physics::getIgnoreLayerCollision(-1, 3), std::out_of_range);
}

}  // namespace
