/*
 * Drives the Animator's state machine frame by frame: playing states, cross-fading, firing
 * transitions from parameters, and loading controllers from data. The fixture builds one
 * controller in code, and the tests step the runtime and read back state name, normalized time and
 * transition progress. Normalized time is measured in lengths of the state, and a frame is 1/60 s,
 * so the expected numbers follow from frames, speed and state length.
 */
#include "engine/render/Animator.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Builds the controller completely before handing it to the animator, so each test starts in Idle.
// Tests may still edit the shared controller through the pointer kept here.
class AnimatorTest : public RuntimeTest {
protected:
    AnimatorTest() {
        controller = AnimatorController::create();
        controller->addParameter("speedMultiplier", AnimatorParameterType::Float, 1.0f)
            .addParameter("Jump", AnimatorParameterType::Trigger)
            .addParameter("Running", AnimatorParameterType::Bool)
            .addParameter("Speed", AnimatorParameterType::Float)
            .addParameter("Lives", AnimatorParameterType::Int, 3)
            .addState("Idle", 2.0f)
            .addState("Run", 0.5f)
            .addState("Jump", 1.0f, false)
            .addState("Wave", 1.0f);
        controller->layers[0].defaultState = "Idle";
        AnimatorTransition jump;
        jump.from = "";  // from any state
        jump.to = "Jump";
        jump.duration = 0;
        jump.conditions = {{"Jump", AnimatorConditionMode::If, 0}};
        AnimatorTransition land;
        land.from = "Jump";
        land.to = "Idle";
        land.hasExitTime = true;
        // Exit time is in lengths of the source state, so 1.0 is the end of Jump, which does not
        // loop.
        land.exitTime = 1.0f;
        land.duration = 0.1f;  // of Jump's 1 s
        AnimatorTransition run;
        run.from = "Idle";
        run.to = "Run";
        run.duration = 0;
        // Both conditions must hold, and Speed must be strictly above 0.5.
        run.conditions = {{"Running", AnimatorConditionMode::If, 0},
                          {"Speed", AnimatorConditionMode::Greater, 0.5f}};
        controller->addTransition(jump).addTransition(land).addTransition(run);
        SceneObject& o = scene().createObject("Hand");
        animator = &o.addComponent<Animator>();
        animator->setController(controller);
    }
    std::shared_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PlayAndNormalizedTimeAdvancePerFrame) {
    Animator& a = *animator;
    EXPECT_EQ(a.currentStateName(), "Idle");
    frames(60);  // one second of a 2 s state
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4f);
    a.speed = 2.0f;
    // At speed 2 these 60 frames advance 2 s, one whole length of Idle, on top of the earlier 0.5.
    frames(60);
    EXPECT_NEAR(a.normalizedTime(), 1.5f, 1e-4f);  // looping states keep counting

    a.play("Run");
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);
    frames(6);  // 0.1 s × 2 of a 0.5 s state
    EXPECT_NEAR(a.normalizedTime(), 0.4f, 1e-4f);
    a.play("Run");  // already playing: keeps its time
    EXPECT_NEAR(a.normalizedTime(), 0.4f, 1e-4f);
    // An explicit start time restarts even the state that is already playing.
    a.play("Run", Animator::kAllLayers, 0.0f);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);

    // Disabled it holds still; enabled it goes on from there.
    a.play("Wave", 0, 0.25f);
    a.setEnabled(false);
    frames(30);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f);
    a.setEnabled(true);
    // Three frames at speed 2 are 0.1 s of Wave's 1 s, added to 0.25.
    frames(3);
    EXPECT_NEAR(a.normalizedTime(), 0.35f, 1e-4f);
    EXPECT_EQ(a.getCurrentStateInfo().nameHash, Animator::stringToHash("Wave"));

    // The speed-multiplier parameter scales states that name it.
    controller->layers[0].states[3].speedParameter = "speedMultiplier";
    // Rebinding drops the state in progress. Without it, play would find Wave already playing and
    // keep its 0.35, while the check below counts from zero: 10/60 × 2 × 3 = 1.0.
    a.rebind();
    a.play("Wave");
    a.setFloat("speedMultiplier", 3.0f);
    frames(10);
    EXPECT_NEAR(a.normalizedTime(), 10.0f / 60.0f * 2.0f * 3.0f, 1e-4f);
}

TEST_F(AnimatorTest, CrossFadeTakesItsDurationAndRestartsFromTheCurrentPose) {
    Animator& a = *animator;
    a.speed = 1.0f;
    a.crossFade("Run", 0.25f);  // a quarter of Idle's 2 s
    ASSERT_TRUE(a.isInTransition());
    EXPECT_FLOAT_EQ(a.getTransitionInfo().duration, 0.5f);
    // 15 frames are 0.25 s, half of the 0.5 s fade and also half of Run's own length. The state
    // being left stays current until the fade ends.
    frames(15);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_NEAR(a.getTransitionInfo().progress, 0.5f, 1e-3f);
    EXPECT_EQ(a.getNextStateInfo().name, "Run");
    EXPECT_NEAR(a.getNextStateInfo().normalizedTime, 0.5f, 1e-3f);  // the target runs during the fade
    // The fade lasts 30 frames, so it is looked at after 29 and 31, where rounding cannot decide
    // the result.
    frames(14);
    EXPECT_TRUE(a.isInTransition());
    frames(2);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "Run");
    // Run's time counts from the start of the fade, not from its end: all 31 frames are included.
    EXPECT_NEAR(a.normalizedTime(), 31.0f / 60.0f / 0.5f, 1e-3f);

    // A fade begun during a fade starts from the state fading in, where it has got to.
    a.crossFadeInFixedTime("Wave", 1.0f);
    // 12 frames are 0.2 s, a fifth of the way into the fade to Wave and of Wave's own length.
    frames(12);
    a.crossFadeInFixedTime("Idle", 0.5f, Animator::kAllLayers, 0.0f, 0.5f);
    EXPECT_EQ(a.currentStateName(), "Wave");
    EXPECT_NEAR(a.normalizedTime(), 0.2f, 1e-3f);
    EXPECT_NEAR(a.getTransitionInfo().progress, 0.5f, 1e-4f);  // began halfway through
    // Half of a 0.5 s fade is left, 15 frames; one more makes sure it has finished.
    frames(16);
    EXPECT_EQ(a.currentStateName(), "Idle");

    // A zero duration switches at once.
    a.crossFade("Run", 0.0f);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "Run");
}

TEST_F(AnimatorTest, TransitionsFireOnParametersAndExitTimeConsumingTriggers) {
    Animator& a = *animator;
    a.setTrigger("Jump");
    // getBool also reads triggers, which shows whether one is still pending.
    EXPECT_TRUE(a.getBool("Jump"));
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_FALSE(a.getBool("Jump"));  // used up by the transition

    // Jump does not loop; at its end it fades to Idle over 0.1 s.
    frames(59);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_FALSE(a.isInTransition());
    // With the frame that entered Jump, 60 frames were not yet enough to reach the exit time;
    // these two carry it past the end.
    frames(2);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.getNextStateInfo().name, "Idle");
    // 0.1 s is six frames.
    frames(6);
    EXPECT_EQ(a.currentStateName(), "Idle");

    // Every condition must hold.
    a.setBool("Running", true);
    // Running alone does not satisfy the transition, as Speed is not yet above 0.5.
    frames(2);
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.setFloat("Speed", 0.6f);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Run");

    // A trigger reset before an update is not used.
    a.setTrigger("Jump");
    a.resetTrigger("Jump");
    frames(2);
    EXPECT_EQ(a.currentStateName(), "Run");
}

TEST_F(AnimatorTest, ParametersReadBackAndMisuseLogs) {
    Animator& a = *animator;
    EXPECT_EQ(a.getInteger("Lives"), 3);  // the declared default
    a.setInteger("Lives", 5);
    EXPECT_EQ(a.getInteger(Animator::stringToHash("Lives")), 5);
    a.setFloat(Animator::stringToHash("Speed"), 0.25f);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.25f);
    EXPECT_TRUE(a.hasParameter("Running"));
    EXPECT_FALSE(a.hasParameter("Flying"));

    // Misuse is logged with the object's name and otherwise has no effect: Lives stays 5 and Idle
    // keeps playing.
    LogCapture log;
    a.setFloat("Flying", 1.0f);
    a.setFloat("Lives", 1.0f);
    a.play("Swim");
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"[Animator::setFloat] 'Hand': parameter 'Flying' does not exist",
                                        "[Animator::setFloat] 'Hand': parameter 'Lives' has another type",
                                        "[Animator::play] 'Hand': state 'Swim' could not be found"}));
    EXPECT_EQ(a.getInteger("Lives"), 5);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_NE(Animator::stringToHash("Idle"), Animator::stringToHash("Run"));
    // The string is put together at run time, so the hash must come from the characters and not
    // from the literal's address.
    EXPECT_EQ(Animator::stringToHash("Idle"), Animator::stringToHash(std::string("Id") + "le"));
}

TEST_F(AnimatorTest, ControllersLoadFromDataFilesAndUnscaledAnimatorsIgnoreTimeScale) {
    testing_support::TempDir assets;
    assets.write("data/HandController.json", R"({"type": "AnimatorController", "fields": {
        "parameters": [{"name": "cycleOffset", "type": 0, "defaultFloat": 0.25}],
        "layers": [{"name": "Base Layer", "defaultState": "Tap",
                    "states": [{"name": "Point", "length": 1}, {"name": "Tap", "length": 0.5, "cycleOffsetParameter": "cycleOffset"}],
                    "transitions": [{"from": "Tap", "to": "Point", "hasExitTime": true, "exitTime": 0.5, "duration": 0}]}]}})");
    // The fixture's runtime ends before its successor starts. The animator member belonged to the
    // old one, so this test uses its own from here on.
    rt.reset();
    RuntimeOptions o;
    o.assetsDir = assets.path();
    rt = std::make_unique<Runtime>(o);
    ASSERT_NE(Resources::load<AnimatorController>("data/HandController.json"), nullptr);

    SceneObject& hand = rt->createObject("Hand");
    auto& a = static_cast<Animator&>(addComponentByName(hand, "Animator"));
    Value f = Value::object();
    Value ref = Value::object();
    ref.set("$asset", Value("data/HandController.json"));
    f.set("controller", ref);
    f.set("updateMode", Value(1));
    readFields(a, f);
    // Reading the controller field is enough to enter the default state; no frame has run yet.
    EXPECT_EQ(a.currentStateName(), "Tap");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f);  // the cycle offset

    // A zero scale stops scaled time, so progress below can only come from the unscaled mode.
    Time::setTimeScale(0);
    rt->step(6);  // 0.1 s of 0.5 s, in unscaled time
    EXPECT_NEAR(a.normalizedTime(), 0.25f + 0.2f, 1e-4f);
    // After 16 steps, 0.267 s of a 0.5 s state is 0.53 lengths, beyond the exit time of 0.5 even
    // without the offset. The zero duration then switches at once.
    rt->step(10);  // the state's own time passes 0.5: exit
    EXPECT_EQ(a.currentStateName(), "Point");
}

}  // namespace
