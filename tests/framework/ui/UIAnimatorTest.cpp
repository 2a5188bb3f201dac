/*
 * Checks UIAnimator, which plays a list of sprites on an Image over a set time, or steps through
 * them on request. makeAnimator wires the component's fields directly on an inactive object and
 * then activates it. The tests advance time with frames() and read the result through shown(),
 * which looks up the image's current sprite in the fixture's list.
 */
#include "framework/ui/UIAnimator.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using Telvo::UI::UIAnimator;

namespace {

class UIAnimatorTest : public testing_support::RuntimeTest {
protected:
    UIAnimatorTest() {
        for (int i = 0; i < 4; ++i) sprites.push_back(Sprite::create("frame" + std::to_string(i), 8, 8));
    }

    // An animator over the four sprites, set up while its object is inactive and then enabled.
    UIAnimator& makeAnimator(bool loop, bool manual) {
        SceneObject& o = scene().createObject("Flipbook");
        o.setActive(false);
        RectTransform::ensure(o);
        image = &o.addComponent<Image>();
        UIAnimator& a = o.addComponent<UIAnimator>();
        a._image.reset(image);
        for (auto& s : sprites) a._sprites.emplace_back(s);
        // One second over four sprites gives 0.25 s each, which the tests count as 15 frames.
        a._animationCompleteTime = 1.0f;
        a._loop = loop;
        a._controlManually = manual;
        o.setActive(true);
        return a;
    }

    // Index of the sprite on the image, or -1.
    int shown() const {
        // Sprites are compared by address, so the index is that of the very object handed to the
        // animator.
        for (size_t i = 0; i < sprites.size(); ++i)
            if (image->sprite() == sprites[i].get()) return static_cast<int>(i);
        return -1;
    }

    std::vector<std::shared_ptr<Sprite>> sprites;
    Image* image = nullptr;
};

TEST_F(UIAnimatorTest, EachSpriteShowsForItsShareOfTheCycle) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        UIAnimator& a = makeAnimator(loop, false);
        EXPECT_EQ(shown(), 0);
        for (int sprite = 1; sprite < 4; ++sprite) {
            frames(14);
            EXPECT_EQ(shown(), sprite - 1);
            frames(1);  // 0.25 s per sprite
            EXPECT_EQ(shown(), sprite);
        }
        // The last sprite's share ends here, 60 frames after the start: a looping animator wraps
        // to sprite 0, the other stays on sprite 3 and clears _animate.
        frames(15);
        EXPECT_EQ(shown(), loop ? 0 : 3);
        EXPECT_EQ(a._animate, loop);

        // Three more shares take the looping animator from sprite 0 to 3, so both cases are on the
        // last sprite before the restart.
        frames(45);
        EXPECT_EQ(shown(), 3);
        // Enabled again: a looping animator starts over; a finished one stays on its last sprite.
        a.setEnabled(false);
        a.setEnabled(true);
        EXPECT_EQ(shown(), loop ? 0 : 3);
        frames(15);
        EXPECT_EQ(shown(), loop ? 1 : 3);
        destroyImmediate(&a.sceneObject());
    }
}

TEST_F(UIAnimatorTest, DisablingStopsThePlayback) {
    UIAnimator& a = makeAnimator(true, false);
    frames(15);
    EXPECT_EQ(shown(), 1);
    a.setEnabled(false);
    frames(60);
    EXPECT_EQ(shown(), 1);
}

TEST_F(UIAnimatorTest, ManualControlStepsFramesAndChecksBounds) {
    UIAnimator& a = makeAnimator(true, true);
    EXPECT_EQ(shown(), 0);
    frames(120);
    EXPECT_EQ(shown(), 0);  // no playback of its own

    for (int i = 1; i <= 3; ++i) a.nextFrame();
    EXPECT_EQ(shown(), 3);
    a.nextFrame();  // wraps from the last sprite to the first
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(a._frameIndex, 0);

    a.setFrame(2);
    EXPECT_EQ(shown(), 2);
    // setFrame changes the picture but not _frameIndex, so the nextFrame below goes from 0 to 1,
    // not from 2 to 3.
    EXPECT_EQ(a._frameIndex, 0);
    a.nextFrame();
    EXPECT_EQ(shown(), 1);

    try {
        // Four sprites make 3 the last valid index; the exception leaves the image as it was.
        a.setFrame(4);
        ADD_FAILURE() << "index past the sprites";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[UIAnimator::setFrame(int _)] index:4 is out of bounds.");
    }
    EXPECT_EQ(shown(), 1);
}

}  // namespace
