/*
 * Drives the screen cover and its loading bar through the fixture's agent and runtime.
 * transitionIn covers the screen and starts a bar that creeps forward by itself on each tick,
 * SceneLoadingProgress events feed in the real progress, and transitionOut uncovers the screen and
 * stops both. The last tests take the parts alone: the error-raising base class of transitions,
 * and the fake loader that chooses the size and timing of the bar's steps.
 */
#include "framework/scenes/TransitionAgent.h"

#include "framework/scenes/DefaultTransition.h"
#include "framework/scenes/SceneTransition.h"
#include "tests/framework/scenes/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Telvo;
using scenes_test::SceneFixture;

namespace {

class TransitionAgentTest : public SceneFixture {
protected:
    // The payload is read back after the dispatch because a listener may rewrite it, which is how
    // a test sees the progress that later readers of the event would get.
    void progress(float v, float* after = nullptr) {
        Event<float> e(TransitionAgent::SceneLoadingProgress, v);
        Dispatcher::instance()->dispatch(nullptr, e);
        if (after) *after = e.data();
    }
};

// A transition without the bar that completes only when told to.
struct ManualTransition : SceneTransition {
    ManualTransition() : SceneTransition(0, 0, 0, 0) {}
    // The callback is stored instead of called, so the agent keeps waiting until the test invokes
    // pendingIn itself.
    void onTransitionIn(Image*, std::function<void()> done) override { pendingIn = std::move(done); }
    void onTransitionOut(Image*, std::function<void()> done) override { pendingOut = std::move(done); }
    bool showLoadingBar() const override { return false; }
    std::function<void()> pendingIn, pendingOut;
};

TEST_F(TransitionAgentTest, TheBarAdvancesOnItsOwnQuicklyThenSlowlyAndNeverPastOne) {
    int covered = 0;
    agent->transitionIn(DefaultTransition::defaultTransition(), [&] { ++covered; });
    // No frame has run yet: the default transition reports completion inside the transitionIn
    // call.
    EXPECT_EQ(covered, 1);
    EXPECT_EQ(bar->fillAmount(), 0.0f);
    std::vector<float> fills;
    for (int i = 0; i < 240; ++i) {
        rt->tick(dt);
        fills.push_back(bar->fillAmount());
    }
    // Up to 0.5 in steps of 0.10..0.15 each frame: past 0.5 within 5 frames.
    EXPECT_GT(fills[4], 0.5f);
    EXPECT_GE(fills[0], 0.1f);
    EXPECT_LE(fills[0], 0.15f);
    for (size_t i = 1; i < fills.size(); ++i) {
        EXPECT_GE(fills[i], fills[i - 1]);
        EXPECT_LE(fills[i], 1.0f);
        // The test looks at the previous fill, so the step that crosses the middle may still be a
        // fast one, such as 0.45 to 0.60. The extra 0.0001 absorbs float rounding.
        if (fills[i - 1] > 0.5f) EXPECT_LE(fills[i] - fills[i - 1], 0.0301f);
    }
    EXPECT_EQ(fills.back(), 1.0f);
}

TEST_F(TransitionAgentTest, RealProgressBelowTheBarIsIgnoredAndHalfFillsIt) {
    agent->transitionIn(DefaultTransition::defaultTransition(), nullptr);
    bar->setFillAmount(0.45f);
    // The bar and the fake loader each hold a ratio of their own, so both are set to the same
    // starting point.
    agent->fakeLoading().updateCurrentRatio(0.45f);
    float after = 0;
    progress(0.3f, &after);
    EXPECT_EQ(bar->fillAmount(), 0.45f);
    EXPECT_EQ(after, 0.3f);
    progress(0.49f, &after);
    EXPECT_EQ(bar->fillAmount(), 0.49f);
    EXPECT_EQ(after, 0.49f);
    // 0.49 passed through unchanged, but from 0.5 on the agent rewrites the event's own value to 1
    // as well as filling the bar and the loader.
    progress(0.5f, &after);  // half-way already counts as loaded
    EXPECT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_EQ(agent->fakeLoading().currentRatio(), 1.0f);
    EXPECT_EQ(after, 1.0f);

    // Uncovered: progress is ignored and the bar stops.
    int uncovered = 0;
    agent->transitionOut(DefaultTransition::defaultTransition(), [&] { ++uncovered; });
    EXPECT_EQ(uncovered, 1);
    EXPECT_FALSE(cover->enabled());
    // 0.2 is low enough that either the 0.9 report or a self-made step on the tick would visibly
    // move the bar.
    bar->setFillAmount(0.2f);
    progress(0.9f, &after);
    rt->tick(dt);
    EXPECT_EQ(bar->fillAmount(), 0.2f);
    EXPECT_EQ(after, 0.9f);
}

TEST_F(TransitionAgentTest, FadesTakeTheirDurationsAndCustomTransitionsDecideTheBar) {
    auto fade = DefaultTransition::defaultTransition();
    EXPECT_NE(fade, DefaultTransition::defaultTransition());  // a new one on every read
    fade->setTransitionInDuration(0.5f);
    fade->setTransitionOutDuration(0.25f);
    cover->setAlpha(0);
    bool covered = false;
    agent->transitionIn(fade, [&] { covered = true; });
    // 15 frames leave the 0.5 s fade unfinished, and 16 more, 31 in all, complete it. The 0.25 s
    // fade out below fits into 16.
    rt->step(15, dt);
    EXPECT_FALSE(covered);
    EXPECT_GT(cover->alpha(), 0.2f);
    EXPECT_LT(cover->alpha(), 1.0f);
    rt->step(16, dt);
    EXPECT_TRUE(covered);
    EXPECT_EQ(cover->alpha(), 1.0f);
    bool uncovered = false;
    agent->transitionOut(fade, [&] { uncovered = true; });
    rt->step(16, dt);
    EXPECT_TRUE(uncovered);
    EXPECT_EQ(cover->alpha(), 0.0f);

    auto manual = std::make_shared<ManualTransition>();
    int done = 0;
    agent->transitionIn(manual, [&] { ++done; });
    // The cover goes up at once, while the caller's callback waits for the transition to report
    // completion.
    EXPECT_TRUE(cover->enabled());
    EXPECT_EQ(done, 0);
    manual->pendingIn();
    manual->pendingIn();  // completing twice advances once
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(bar->enabled());
    EXPECT_FALSE(agent->showingLoadingBar());
}

TEST(SceneTransitionTest, TheBaseVersionsRaiseErrors) {
    // Four different arguments show which one each getter returns: the second is the out duration,
    // the fourth the wait after it.
    struct Bare : SceneTransition {
        Bare() : SceneTransition(1, 2, 3, 4) {}
    } bare;
    EXPECT_EQ(bare.transitionOutDuration(), 2.0f);
    EXPECT_EQ(bare.waitForSecAfterTransitionOut(), 4.0f);
    // A call that does not throw yields an empty string and so fails the comparison. An exception
    // other than a logic_error escapes and fails the test.
    auto message = [](auto&& fn) {
        try {
            fn();
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { bare.onTransitionIn(nullptr, nullptr); }),
              "[SceneTransition::onTransitionIn] This method must be overrided by the subclass.");
    EXPECT_EQ(message([&] { bare.onTransitionOut(nullptr, nullptr); }),
              "[SceneTransition::onTransitionOut] This method must be overrided by the subclass.");
    EXPECT_EQ(message([&] { (void)bare.showLoadingBar(); }),
              "[SceneTransition::showLoadingBar] This method must be overrided by the subclass.");
}

TEST(FakeLoadingTest, StepsAndPausesDependOnHowFarItIs) {
    testing_support::TempDir unused;
    // The loader is used while a runtime exists, but the runtime is not ticked, so game time
    // stands still for the whole test.
    Runtime rt;
    FakeLoading f;
    EXPECT_TRUE(f.isReady());
    EXPECT_EQ(f._waitForSec, 0.0f);
    const float first = f.getFakePercentage();
    EXPECT_GE(first, 0.1f);
    EXPECT_LE(first, 0.15f);
    f.updateCurrentRatio(0.9f);
    EXPECT_TRUE(f.isReady());
    EXPECT_GE(f._waitForSec, 0.016f);
    EXPECT_LE(f._waitForSec, 0.05f);
    // The earlier call succeeded because the wait was still 0. Now a pause of at least 0.016 s is
    // pending.
    EXPECT_FALSE(f.isReady());  // no game time has passed
    // getFakePercentage returns the new total, not the increment, so the current 0.9 is
    // subtracted: a result of 0.92 is a step of 0.02.
    const float step = f.getFakePercentage() - 0.9f;
    EXPECT_GE(step, 0.0099f);
    EXPECT_LE(step, 0.0301f);
}

}  // namespace
