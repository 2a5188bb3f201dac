/*
 * Runs the joystick hint through its life from hidden to shown to dismissed, and checks the path
 * of its hand. The fixture builds a canvas with a hint and a hand by code and sets the timing and
 * movement values that the expected numbers rest on. Each test calls show() first, then advances
 * frames and reads the state, the group's alpha or the hand's position.
 */
#include "game/player/JoystickTutorial.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class JoystickTutorialTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override {
        engine::SceneObject& canvas = rt->createObject("Canvas");
        engine::RectTransform::ensure(canvas);
        canvas.addComponent<engine::Canvas>();
        engine::SceneObject& hint = rt->createObject("Hint");
        auto& bg = engine::RectTransform::ensure(hint);
        bg.setParent(&canvas.transform(), false);
        bg.setSizeDelta({400, 300});
        engine::SceneObject& hand = rt->createObject("Hand");
        engine::RectTransform::ensure(hand).setParent(&bg, false);
        group = &hint.addComponent<engine::CanvasGroup>();
        tutorial = &hint.addComponent<JoystickTutorial>();
        tutorial->background = &bg;
        tutorial->hand = &static_cast<engine::RectTransform&>(hand.transform());
        tutorial->canvasGroup = group;
        tutorial->minShowDuration = 1.0f;
        tutorial->handSpeed = 2.0f;
        tutorial->handMovementArea = 0.5f;
        hintObject = &hint;
    }
    // The button keeps this state over the following frames until it is pushed again.
    void hold(bool down) { engine::Input::pushMouseButton(0, down); }

    engine::CanvasGroup* group = nullptr;
    JoystickTutorial* tutorial = nullptr;
    engine::SceneObject* hintObject = nullptr;
};

// At 60 frames a second the fade-in takes 21 frames and the minimum time 60 more, so dismissal can
// begin around frame 81. The checks fall at frames 10, 25, 79 and 87, on either side of those
// limits.
TEST_F(JoystickTutorialTest, APressDismissesTheHintOnlyAfterItWasFullyShownForTheMinimumTime) {
    EXPECT_FALSE(hintObject->activeSelf());  // hidden from the start
    EXPECT_EQ(tutorial->state, JoystickTutorialState::CLOSED);
    tutorial->show();
    EXPECT_TRUE(hintObject->activeSelf());
    EXPECT_EQ(group->alpha, 0.0f);
    hold(true);  // during the fade-in
    frames(10);
    EXPECT_EQ(tutorial->state, JoystickTutorialState::CLOSED);
    EXPECT_GT(group->alpha, 0.0f);
    frames(15);  // the fade-in is over after 0.35 s
    EXPECT_EQ(tutorial->state, JoystickTutorialState::ACTIVE);
    EXPECT_EQ(group->alpha, 1.0f);
    frames(54);  // still within minShowDuration of the end of the fade-in
    EXPECT_EQ(group->alpha, 1.0f);
    frames(8);  // the counter runs out while the button is held: fading out
    EXPECT_LT(group->alpha, 1.0f);
    // The state stays ACTIVE through the fade-out and becomes CLOSED only once the hint is hidden.
    EXPECT_EQ(tutorial->state, JoystickTutorialState::ACTIVE);
    hold(false);
    frames(22);
    EXPECT_FALSE(hintObject->activeSelf());
    EXPECT_EQ(tutorial->state, JoystickTutorialState::CLOSED);
}

TEST_F(JoystickTutorialTest, TheHandDrawsAFigureOfEightInsideTheBackground) {
    tutorial->show();
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const float t = engine::Time::time();
        const engine::Vector3 p = tutorial->hand->localPosition();
        // The amplitudes are 100 across and 75 up, and y swings at twice the rate of x. The phase
        // follows the global time, not the moment of show(): at t = 0.5, x is 100 * sin(1), about
        // 84.1.
        ASSERT_NEAR(p.x, 0.5f * 400 * 0.5f * std::sin(t * 2.0f), 1e-3f);
        ASSERT_NEAR(p.y, 0.5f * 300 * 0.5f * std::sin(2 * t * 2.0f), 1e-3f);
    }
}

}  // namespace
