/*
 * Feeds window input into InputBridge and checks what the engine's Input reports after the next
 * frame. The tests queue mouse, finger and key input, by direct calls or as SDL events, then run
 * frames(1) and read Input, because phases such as Began and Ended are checked frame by frame.
 * Window positions count from the top left and Input's from the bottom left in drawable pixels, so
 * most expected values come from scaling by two and flipping y.
 */
#include "app/desktop/InputBridge.h"

#include "engine/platform/Input.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using desktop::InputBridge;

namespace {

// A 270 x 480 window on a screen of twice the density: a 540 x 960 drawable.
class InputBridgeTest : public testing_support::RuntimeTest {
protected:
    // Both scales are 2, so window point (100, 50) becomes x = 100 * 2 = 200 and y = 960 - 50 * 2
    // = 860.
    InputBridgeTest() { bridge.setGeometry(270, 480, 540, 960); }

    // "id:Phase@x,y" for each touch of this frame, by finger id.
    static std::vector<std::string> touches() {
        // Sorting makes the result independent of the order in which Input lists the touches. The
        // sort compares text, not numbers: "0:" comes before "100:", but "100:" would come before
        // "1:".
        std::vector<std::string> out;
        for (const Touch& t : Input::touches())
            out.push_back(std::to_string(t.fingerId) + ":" + toString(t.phase) + "@" +
                          std::to_string(static_cast<int>(t.position.x)) + "," +
                          std::to_string(static_cast<int>(t.position.y)));
        std::sort(out.begin(), out.end());
        return out;
    }
    using Strings = std::vector<std::string>;

    // GoogleTest builds a new fixture for each test, so no held key or finger carries over in the
    // bridge.
    InputBridge bridge;
};

TEST_F(InputBridgeTest, MouseIsTheFirstFingerInDrawablePixelsFromTheBottomLeft) {
    bridge.mouseButton(0, true, 100, 50);
    frames(1);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(200, 860));
    EXPECT_EQ(touches(), Strings{"0:Began@200,860"});

    bridge.mouseMoved(110, 60);
    frames(1);
    EXPECT_EQ(touches(), Strings{"0:Moved@220,840"});
    bridge.mouseButton(0, false, 110, 60);
    frames(1);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_EQ(touches(), Strings{"0:Ended@220,840"});
}

TEST_F(InputBridgeTest, TouchScreenFingersGetTheLowestFreeIdsFromOne) {
    // Finger positions are fractions of the window from its top left: (0.5, 0.25) gives x = 0.5 *
    // 540 = 270 and y = (1 - 0.25) * 960 = 720. The large device ids are replaced by small ones,
    // starting at 1 because 0 is the mouse.
    bridge.finger(9001, TouchPhase::Began, 0.5f, 0.25f);
    bridge.finger(42, TouchPhase::Began, 0.0f, 1.0f);
    frames(1);
    EXPECT_EQ(touches(), (Strings{"1:Began@270,720", "2:Began@0,0"}));

    bridge.finger(9001, TouchPhase::Ended, 0.5f, 0.25f);
    bridge.finger(7, TouchPhase::Moved, 0.1f, 0.1f);  // never went down here: ignored
    // The first frame reports the finger as Ended and the second drops it, which frees id 1.
    // Finger 555 then takes that id, while finger 42 keeps 2 although it is now the only one down.
    frames(1);
    frames(1);
    bridge.finger(555, TouchPhase::Began, 1.0f, 0.5f);
    frames(1);
    EXPECT_EQ(touches(), (Strings{"1:Began@540,480", "2:Stationary@0,0"}));
}

TEST_F(InputBridgeTest, HoldingThreeGivesThreeFingersInTheUpperHalf) {
    bridge.key(InputBridge::kThreeFingerKey, true);
    frames(1);
    ASSERT_EQ(Input::touchCount(), 3);
    for (const Touch& t : Input::touches()) {
        EXPECT_GT(t.position.y, 480.0f);
        EXPECT_EQ(t.phase, TouchPhase::Began);
    }
    // The key still reaches the input as an ordinary key besides making the touches.
    EXPECT_TRUE(Input::getKey(KeyCode::Alpha3));
    frames(30);
    EXPECT_EQ(Input::touchCount(), 3);  // held: still there, stationary
    bridge.key(InputBridge::kThreeFingerKey, false);
    frames(1);
    for (const Touch& t : Input::touches()) EXPECT_EQ(t.phase, TouchPhase::Ended);
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputBridgeTest, HoldingTwoMirrorsTheMouseAcrossTheCentre) {
    bridge.mouseMoved(50, 100);  // (100, 760) in pixels
    bridge.key(InputBridge::kMirrorKey, true);
    bridge.mouseButton(0, true, 50, 100);
    frames(1);
    // The mirrored finger has id 100 and is the mouse point turned about the centre (270, 480): x
    // = 540 - 100 = 440 and y = 960 - 760 = 200.
    EXPECT_EQ(touches(), (Strings{"0:Began@100,760", "100:Began@440,200"}));
    bridge.mouseMoved(60, 100);
    frames(1);
    EXPECT_EQ(touches(), (Strings{"0:Moved@120,760", "100:Moved@420,200"}));
}

TEST_F(InputBridgeTest, LosingTheFocusReleasesEverythingHeld) {
    bridge.key(KeyCode::W, true);
    bridge.key(KeyCode::Escape, true);
    bridge.mouseButton(1, true, 10, 10);
    bridge.finger(3, TouchPhase::Began, 0.5f, 0.5f);
    frames(1);
    // Escape doubles as the back button.
    EXPECT_TRUE(Input::backPressed());
    bridge.key(KeyCode::Escape, false);
    frames(1);

    bridge.releaseAll();
    frames(1);
    EXPECT_TRUE(Input::getKeyUp(KeyCode::W));
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    // The finger ends as Canceled, not Ended, so that code waiting for a lifted finger can tell
    // the two apart. Device id 3 appears as 1, the lowest free id.
    EXPECT_EQ(touches(), Strings{"1:Canceled@270,480"});
    frames(1);
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::touchCount(), 0);
}

// What the window's event queue delivers: the bridge's decoding of SDL's own events.
TEST_F(InputBridgeTest, SecondaryAndMiddleButtonsAndTheWheelReachTheInput) {
    auto button = [](Uint32 type, Uint8 which, int x, int y) {
        SDL_Event e{};
        // SDL_Event is a union whose members share the leading type field, so setting it through
        // e.button also sets e.type.
        e.button.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    auto wheel = [](float y, bool flipped) {
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(y);
        // SDL carries the wheel travel both as whole notches and as a float, so both are filled
        // with the same amount.
        e.wheel.preciseY = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return e;
    };
    // SDL numbers the middle button 2 and the right one 3, while Input has right as 1 and middle
    // as 2, so the mapping is not a plain subtraction.
    EXPECT_TRUE(bridge.handle(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20)));
    EXPECT_TRUE(bridge.handle(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 20)));
    EXPECT_TRUE(bridge.handle(wheel(2, false)));
    frames(1);
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_TRUE(Input::getMouseButtonDown(2));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);  // only the left button is a finger
    EXPECT_EQ(Input::mousePosition(), Vector2(20, 920));
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));

    bridge.handle(wheel(1, true));  // "natural" scrolling reports the other way round
    bridge.handle(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 20));
    frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -1));
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    EXPECT_TRUE(Input::getMouseButton(2));
    // The release event alone moves the pointer: x = 30 * 2 = 60, with no motion event before it.
    EXPECT_EQ(Input::mousePosition(), Vector2(60, 920));
    frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));  // a notch counts in one frame only
}

}  // namespace
