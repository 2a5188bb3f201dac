/*
 * Feeds raw touch, key, mouse and scroll events to Input and checks what a reader sees frame by
 * frame. The push calls only queue; frames(n) applies the queue, so each step pushes, runs a frame
 * and then reads. When a press and its release arrive together, the release is held back one frame
 * so that both can be observed. Most touch checks go through phases(), which turns the current
 * touches into short strings.
 */
#include "engine/platform/Input.h"
#include "engine/platform/InputModule.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using P = TouchPhase;

// "id:Phase" for each touch of this frame.
std::vector<std::string> phases() {
    // Keeps the order of Input::touches(), so a position in the expected list is also the index to
    // give getTouch.
    std::vector<std::string> out;
    for (const Touch& t : Input::touches())
        out.push_back(std::to_string(t.fingerId) + ":" + toString(t.phase));
    return out;
}
using Strings = std::vector<std::string>;

using InputTest = RuntimeTest;

TEST_F(InputTest, ATouchGoesThroughItsPhasesOneFrameEach) {
    Input::pushTouch(3, P::Began, {100, 200});
    EXPECT_EQ(Input::touchCount(), 0);  // queued until the next frame
    frames(1);
    ASSERT_EQ(phases(), Strings{"3:Began"});
    EXPECT_EQ(Input::getTouch(0).position, Vector2(100, 200));
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(0, 0));
    EXPECT_EQ(Input::getTouch(0).tapCount, 1);

    // From (100, 200) the two moves are (10, -5) and (20, -5). They merge into one Moved touch
    // with delta (30, -10), not two touches.
    Input::pushTouch(3, P::Moved, {110, 195});
    Input::pushTouch(3, P::Moved, {130, 190});
    frames(1);
    ASSERT_EQ(phases(), Strings{"3:Moved"});
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(30, -10));  // summed over the frame

    frames(1);
    ASSERT_EQ(phases(), Strings{"3:Stationary"});
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(0, 0));

    // The end event carries motion too: (130, 190) to (135, 190) gives (5, 0). The touch stays
    // listed for the frame in which it ends and is gone in the next.
    Input::pushTouch(3, P::Ended, {135, 190});
    frames(1);
    ASSERT_EQ(phases(), Strings{"3:Ended"});
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(5, 0));
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreBothSeen) {
    Input::pushTouch(0, P::Began, {10, 10});
    Input::pushTouch(0, P::Ended, {12, 10});
    Input::pushKey(KeyCode::Space, true);
    Input::pushKey(KeyCode::Space, false);
    Input::pushMouseButton(1, true);
    Input::pushMouseButton(1, false);

    frames(1);
    EXPECT_EQ(phases(), Strings{"0:Began"});
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
    // The key reads as held for this whole frame although its release is already queued; otherwise
    // code that polls getKey would miss a quick press.
    EXPECT_TRUE(Input::getKey(KeyCode::Space));
    EXPECT_FALSE(Input::getKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_FALSE(Input::getMouseButtonUp(1));

    frames(1);
    EXPECT_EQ(phases(), Strings{"0:Ended"});
    EXPECT_EQ(Input::getTouch(0).position, Vector2(12, 10));
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::getKey(KeyCode::Space));
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    EXPECT_FALSE(Input::getMouseButton(1));

    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::anyKey());
    // An empty queue shows that the held-back releases were used up and not left to fire later.
    EXPECT_EQ(rt->module<InputModule>().pendingEventCount(), 0u);
}

TEST_F(InputTest, HeldBackEventsKeepTheirOrderAndDelayOnlyTheirOwnFinger) {
    // Finger 0 taps three times within one frame; finger 1 moves meanwhile.
    Input::pushTouch(1, P::Began, {500, 500});
    frames(1);
    // Finger 0 now has six events waiting and takes one per frame: Began, Ended, Began, Ended,
    // Began, Ended. The seventh frame lists finger 1 alone.
    for (int i = 0; i < 3; ++i) {
        Input::pushTouch(0, P::Began, {50, 50});
        Input::pushTouch(0, P::Ended, {50, 50});
    }
    // Pushed last but applied in the very next frame, because the backlog of finger 0 holds back
    // only finger 0.
    Input::pushTouch(1, P::Moved, {520, 500});
    frames(1);
    EXPECT_EQ(phases(), (Strings{"1:Moved", "0:Began"}));
    EXPECT_EQ(Input::getTouch(1).tapCount, 1);
    frames(1);
    EXPECT_EQ(phases(), (Strings{"1:Stationary", "0:Ended"}));
    frames(1);
    EXPECT_EQ(phases(), (Strings{"1:Stationary", "0:Began"}));
    EXPECT_EQ(Input::getTouch(1).tapCount, 2);  // a quick second tap at the same place
    // Two frames pass the end of the second tap and reach the start of the third.
    frames(2);
    EXPECT_EQ(phases(), (Strings{"1:Stationary", "0:Began"}));
    EXPECT_EQ(Input::getTouch(1).tapCount, 3);
    frames(2);
    EXPECT_EQ(phases(), Strings{"1:Stationary"});

    // A tap long after the last one counts from one again.
    frames(60);
    Input::pushTouch(0, P::Began, {50, 50});
    frames(1);
    EXPECT_EQ(Input::getTouch(1).tapCount, 1);
}

TEST_F(InputTest, MouseButtonZeroActsAsFingerZero) {
    ASSERT_TRUE(Input::simulateTouchesWithMouse());
    // The position goes in before the button, so the simulated touch starts at (40, 60).
    Input::pushMousePosition({40, 60});
    Input::pushMouseButton(0, true);
    frames(1);
    ASSERT_EQ(phases(), Strings{"0:Began"});
    EXPECT_EQ(Input::getTouch(0).position, Vector2(40, 60));
    EXPECT_TRUE(Input::getMouseButtonDown(0));

    Input::pushMousePosition({45, 70});
    frames(1);
    ASSERT_EQ(phases(), Strings{"0:Moved"});
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(5, 10));
    frames(1);
    EXPECT_EQ(phases(), Strings{"0:Stationary"});

    // Release then move in one frame after a press in that frame: the release waits, and so
    // does the move behind it, so the finger ends where the button came up.
    Input::pushMouseButton(0, false);
    frames(1);
    EXPECT_EQ(phases(), Strings{"0:Ended"});
    EXPECT_EQ(Input::mousePosition(), Vector2(45, 70));
    // The press takes the first frame. In the second, the release is applied at (45, 70) and then
    // the move, which shifts the mouse to (90, 90) but no longer the finger.
    Input::pushMouseButton(0, true);
    Input::pushMouseButton(0, false);
    Input::pushMousePosition({90, 90});
    frames(1);
    EXPECT_EQ(phases(), Strings{"0:Began"});
    frames(1);
    EXPECT_EQ(phases(), Strings{"0:Ended"});
    EXPECT_EQ(Input::getTouch(0).position, Vector2(45, 70));
    EXPECT_EQ(Input::mousePosition(), Vector2(90, 90));

    // Without the simulation the mouse is only a mouse.
    frames(1);
    // The ended touch was cleared by the frame before, so there is no finger to cancel here.
    Input::setSimulateTouchesWithMouse(false);
    Input::pushMouseButton(0, true);
    frames(1);
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TurningTheSimulationOffCancelsTheMouseFinger) {
    Input::pushMouseButton(0, true);
    frames(1);
    // The button is still down, so the finger has to finish as Canceled; without that, a reader
    // would wait for an end that never comes.
    Input::setSimulateTouchesWithMouse(false);
    frames(1);
    EXPECT_EQ(phases(), Strings{"0:Canceled"});
    // The real release arrives after the cancel and must not produce another touch.
    Input::pushMouseButton(0, false);
    frames(2);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ScrollAndDownFlagsLastOneFrame) {
    // Scroll steps within a frame add up: (0, 1) and (0, 2) read as (0, 3). The Escape press below
    // also counts as the back button.
    Input::pushScroll({0, 1});
    Input::pushScroll({0, 2});
    Input::pushKey(KeyCode::Escape, true);
    frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
    EXPECT_TRUE(Input::backPressed());
    EXPECT_TRUE(Input::anyKeyDown());
    frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
    EXPECT_FALSE(Input::backPressed());
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Input::anyKey());  // still held
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
}

// Stands in for the UI event system: reads the input in its own onInput.
struct Reader : RuntimeModule {
    // Holds one touch count per onInput call, taken at the moment this module runs.
    std::vector<int> seen;
    void onInput() override { seen.push_back(Input::touchCount()); }
};

TEST_F(InputTest, InputIsAppliedBeforeOtherModulesReadIt) {
    auto& reader = rt->module<Reader>();  // made before the input module
    Input::pushTouch(1, P::Began, {1, 1});
    frames(1);
    // A single 1 means that onInput ran once and that the touch was already applied. Running the
    // modules in the order they were made would record 0.
    EXPECT_EQ(reader.seen, std::vector<int>{1});
}

TEST_F(InputTest, BadIndicesThrowNamingTheCall) {
    EXPECT_THROW((void)Input::getTouch(0), std::out_of_range);
    // The count is one past the last valid button index, so it is the smallest index too large.
    EXPECT_THROW((void)Input::getMouseButton(Input::kMouseButtonCount), std::out_of_range);
    EXPECT_THROW(Input::pushMouseButton(-1, true), std::out_of_range);
    try {
        (void)Input::getTouch(-1);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[Input::getTouch] index -1 is out of range (0 touches)");
    }
}

}  // namespace
