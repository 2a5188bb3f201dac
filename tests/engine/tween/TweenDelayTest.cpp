// A delay that ends inside a frame hands the rest of that frame to the tween, so a delayed tween
// runs on the same clock as one created at the delay's end.
#include "engine/tween/Tweens.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace engine;

namespace {

class TweenDelayTest : public testing_support::RuntimeTest {
protected:
    TweenDelayTest() { Tweens::setDefaultEase(Ease::Linear); }
};

TEST_F(TweenDelayTest, TheFrameThatEndsTheDelayCarriesItsLeftoverIntoTheTween) {
    struct Case {
        float delay;
        float frame;
        int frames;
    };
    const Case cases[] = {
        {0.1f, 1.0f / 60.0f, 12},   // ends on a frame boundary (up to rounding)
        {0.11f, 1.0f / 60.0f, 12},  // 6.6 frames
        {0.05f, 1.0f / 30.0f, 6},   // 1.5 frames
        {0.3f, 0.25f, 4},           // 0.2 s of the second frame belong to the tween
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " frame " + std::to_string(c.frame));
        Transform& t = scene().createObject("t").transform();
        Tween tw = Tweens::doMoveX(t, 10.0f, 1.0f).setDelay(c.delay);
        for (int i = 1; i <= c.frames; ++i) {
            frames(1, c.frame);
            const float ran = std::max(0.0f, static_cast<float>(i) * c.frame - c.delay);
            EXPECT_NEAR(tw.elapsed(), ran, 1e-4f) << "after frame " << i;
            EXPECT_NEAR(t.position().x, 10.0f * ran, 1e-3f) << "after frame " << i;
        }
        tw.kill();
    }
}

}  // namespace
