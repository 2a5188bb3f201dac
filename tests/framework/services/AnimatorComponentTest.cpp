/*
 * Checks a wrapper around the engine's animator against a controller built in code. The wrapper
 * gets its animator through setAnimator, passes on triggers, playback and parameter changes, and
 * remembers the last trigger, animation and speed, so the tests compare both sides. Log counts
 * grow through a test, which makes the order of calls matter.
 */
#include "framework/services/AnimatorComponent.h"

#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using Telvo::AnimatorComponent;
using testing_support::RuntimeTest;

namespace {

class AnimatorComponentTest : public RuntimeTest {
protected:
    AnimatorComponentTest() {
        controller = AnimatorController::create();
        controller->addParameter("speedMultiplier", AnimatorParameterType::Float, 1.0f)
            .addParameter("cycleOffset", AnimatorParameterType::Float, 0.0f)
            .addParameter("A", AnimatorParameterType::Trigger)
            .addParameter("B", AnimatorParameterType::Trigger)
            .addParameter("Open", AnimatorParameterType::Bool)
            .addParameter("Count", AnimatorParameterType::Int)
            .addState("Idle", 1.0f)
            .addState("Wave", 2.0f);
        // The default state is found by name, so it has to match one of the states added above.
        controller->layers[0].defaultState = "Idle";
        SceneObject& o = scene().createObject("Hand");
        animator = &o.addComponent<Animator>();
        animator->setController(controller);
        wrapper = &o.addComponent<AnimatorComponent>();
        wrapper->setAnimator(animator);
    }
    std::shared_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
    AnimatorComponent* wrapper = nullptr;
    LogCapture log;
};

TEST_F(AnimatorComponentTest, OnlyTheLastTriggerStaysPending) {
    wrapper->setTrigger("A");
    // No state here uses the triggers up, so A would stay set if setting B did not clear it.
    wrapper->setTrigger("B");
    EXPECT_FALSE(animator->getBool("A"));
    EXPECT_TRUE(animator->getBool("B"));
    // Setting the pending one again keeps it set and remembers it.
    wrapper->setTrigger("B");
    EXPECT_TRUE(animator->getBool("B"));
    EXPECT_EQ(wrapper->_previousTriggerHash, Animator::stringToHash("B"));
}

TEST_F(AnimatorComponentTest, StopPutsTheStateBackToItsStartAndResumeGoesOnFromThere) {
    wrapper->playAnimation("Wave");
    frames(30);
    EXPECT_EQ(animator->currentStateName(), "Wave");
    EXPECT_GT(animator->normalizedTime(), 0.2f);
    wrapper->stopAnimation();
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
    EXPECT_FALSE(animator->enabled());
    // The extra frames show that time stands still while the animator is disabled, not merely that
    // it was rewound once.
    frames(10);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
    wrapper->resumeAnimation();
    frames(60);
    EXPECT_EQ(animator->currentStateName(), "Wave");
    // Wave lasts 2 seconds and sixty frames make one, so half of it has played. Had it not been
    // rewound, the earlier thirty frames would add another quarter.
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 0.02f);
    wrapper->pauseAnimation();
    EXPECT_FALSE(animator->enabled());

    // Blending starts although the pause has just disabled the animator, and the remembered hash
    // is that of the target, not of the state being left.
    wrapper->playBlendingAnimation("Idle", 0.5f);
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_EQ(wrapper->_currentAnimationHash, Animator::stringToHash("Idle"));
}

TEST_F(AnimatorComponentTest, ParametersChangeOnInactiveObjectsWithALogLine) {
    wrapper->changeSpeedMultiplier(2.0f);
    EXPECT_EQ(log.countContaining("is not active in the hierarchy"), 0);
    animator->sceneObject().setActive(false);
    // On an inactive object the change is logged but still carried out, as the value of 3 below
    // shows.
    wrapper->changeSpeedMultiplier(3.0f);
    EXPECT_EQ(log.count("[AnimatorComponent::changeSpeedMultiplier] Hand is not active in the hierarchy"), 1);
    EXPECT_FLOAT_EQ(animator->getFloat("speedMultiplier"), 3.0f);
    EXPECT_FLOAT_EQ(wrapper->_animationSpeed, 3.0f);
    wrapper->changeOffset(0.25f);
    wrapper->changeParameter("Count", 4);
    wrapper->changeParameter("Open", true);
    wrapper->changeParameter(Animator::stringToHash("cycleOffset"), 0.5f);
    // One line from the speed change and one from each of the four calls above make five.
    EXPECT_EQ(log.countContaining("is not active in the hierarchy"), 5);
    // This setter writes the value without logging, so the count stays at five.
    wrapper->setBool("Open", false);
    EXPECT_EQ(log.countContaining("is not active in the hierarchy"), 5);
    EXPECT_FLOAT_EQ(animator->getFloat("cycleOffset"), 0.5f);
    EXPECT_EQ(animator->getInteger("Count"), 4);
    EXPECT_FALSE(animator->getBool("Open"));

    AnimatorComponent& unset = scene().createObject("Unset").addComponent<AnimatorComponent>();
    // Without an animator, playing raises an error and does not pass silently.
    EXPECT_THROW(unset.playAnimation("Wave"), std::logic_error);
}

}  // namespace
