/*
 * Drives a scene manager through replacements and additive loads, and judges it from outside by
 * the cover and bar, the reported progress, the log and which marker objects exist. Requests
 * return before their work is done, so a test makes its call, checks what must hold in that same
 * frame, then ticks the runtime with untilIdle or frames before it checks the outcome. The
 * dispatcher carries progress to a handler that the fixture registers before a test body runs.
 * Tweens and the scene list are shared by the whole engine, so tests compare counts around their
 * own calls.
 */
#include "framework/scenes/SceneManager.h"

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "framework/scenes/DefaultTransition.h"
#include "tests/framework/scenes/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Telvo;
using scenes_test::SceneFixture;

namespace {

// One progress report: the value sent and the engine time at which the handler received it, so
// that both order and spacing can be checked.
struct Heard {
    float value;
    float time;
};

class SceneManagerTest : public SceneFixture {
protected:
    SceneManagerTest() {
        // Registered here, before a test can request a scene, so the first report of 0 is not
        // missed. The handler writes through this into heard, which is already constructed when
        // the constructor body runs.
        Dispatcher::instance()->add(SceneManager::SceneLoadingProgress,
                                    EventHandler<float>(&key, [this](Object*, Event<float>& e) {
                                        heard.push_back({e.data(), Time::time()});
                                    }));
    }
    bool has(const char* name) const { return rt->find(name) != nullptr; }

    Object key;
    std::vector<Heard> heard;
};

TEST_F(SceneManagerTest, AReplacementCoversLoadsWithRisingProgressAndUncovers) {
    EXPECT_EQ(manager->currentScene().sceneName, "Main");
    EXPECT_EQ(manager->sceneCountInBuildSettings(), 4);
    EXPECT_FALSE(cover->enabled());

    manager->pushScene("Big", true);
    // The default transition covers at once and shows the bar.
    EXPECT_TRUE(cover->enabled());
    EXPECT_EQ(cover->alpha(), 1.0f);
    EXPECT_TRUE(bar->enabled() && barBG->enabled() && text->enabled());
    EXPECT_TRUE(manager->isBusy());
    EXPECT_EQ(manager->currentScene().sceneName, "Big");
    EXPECT_EQ(manager->prevScene().sceneName, "Main");

    untilIdle();
    EXPECT_FALSE(manager->isBusy());
    EXPECT_TRUE(has("Big2000"));
    EXPECT_FALSE(has("Main1"));
    EXPECT_FALSE(cover->enabled());
    EXPECT_FALSE(bar->enabled());
    EXPECT_TRUE(has("Overlay"));  // the overlay survives the replacement it covers

    // The spacing check below needs reports between the first and the last, so too short a list
    // ends the test here.
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(heard.front().value, 0.0f);
    EXPECT_EQ(heard.back().value, 1.0f);
    // Real progress: several distinct values between 0 and 1, never falling, at least 0.1 s apart.
    int between = 0;
    for (size_t i = 1; i < heard.size(); ++i) {
        EXPECT_GE(heard[i].value, heard[i - 1].value);
        // The last report is exempt from the spacing, since completion may follow the previous one
        // at once. The bound sits just under 0.1 to leave room for float rounding.
        if (i + 1 < heard.size()) EXPECT_GE(heard[i].time - heard[i - 1].time, 0.099f);
        // Adds 1 for a value strictly between 0 and 0.5: reports of 0, 0.2, 0.45 and 1 would give
        // 2. A bar that jumped from 0 straight to its end would give 0 and fail.
        between += heard[i].value > 0 && heard[i].value < 0.5f;
    }
    EXPECT_GE(between, 1);
    EXPECT_GT(manager->sceneTotalLoadTime(), 0.0f);

    // After a replacement has finished, another is accepted.
    manager->pushScene("Other", true);
    untilIdle();
    EXPECT_TRUE(has("Other1"));
}

TEST_F(SceneManagerTest, ASecondRequestDuringAReplacementIsRefusedButStillUnloadsTheAdditiveScenes) {
    manager->addScene("Extra");
    frames(3);  // read, objects, fields
    ASSERT_TRUE(has("Extra1"));
    EXPECT_EQ(Scenes::activeScene()->name(), "Extra");

    manager->pushScene("Big", true);
    LogCapture log;
    manager->addScene("Extra");  // allowed again: the replacement emptied the list
    manager->pushScene("Other", true);
    std::vector<std::string> refusals;
    // rfind with position 0 can match only at the start, so this is a prefix test. Comparing the
    // whole list then proves there was exactly one refusal, and that adding Extra caused none.
    for (const LogEntry& e : log.entries())
        if (e.text.rfind("[SceneManager::loadSceneAsync]", 0) == 0) refusals.push_back(e.text);
    EXPECT_EQ(refusals, (std::vector<std::string>{"[SceneManager::loadSceneAsync] There is an active scene "
                                                  "operation. Cannot execute operations concurrently."}));
    EXPECT_TRUE(manager->loadedAdditiveScenes().empty());
    EXPECT_EQ(manager->currentScene().sceneName, "Big");
    untilIdle();
    // Extra waits behind the replacement, so the manager being idle is not enough. Without these
    // extra frames its absence could just mean it had not arrived yet.
    frames(6);
    EXPECT_TRUE(has("Big1"));
    EXPECT_FALSE(has("Other1"));
    // The Extra added during the replacement waited behind it; the refused request unloaded it.
    EXPECT_FALSE(has("Extra1"));
}

TEST_F(SceneManagerTest, CompletionReachesOnlyTheManagerAndAWaitDelaysActivation) {
    // A second listener under its own key: it would count a completion sent to everyone, and must
    // stay at 0 because completion is addressed to the manager alone.
    Object spy;
    int spied = 0;
    Dispatcher::instance()->add(SceneManager::SceneLoadingComplete,
                                EventHandler<SceneManager::SceneOperation>(
                                    &spy, [&](Object*, Event<SceneManager::SceneOperation>&) { ++spied; }));

    auto fade = DefaultTransition::defaultTransition();
    fade->setWaitForSecAfterTransitionIn(2.0f);
    const float asked = Time::time();
    manager->pushScene("Extra", fade, true);
    float activatedAt = -1;
    // Ticks by hand to catch the first frame in which Extra1 exists. The limit of 10 seconds of
    // engine time ends the loop if the replacement never finishes.
    while (manager->isBusy() && Time::time() < asked + 10) {
        rt->tick(dt);
        if (activatedAt < 0 && has("Extra1")) activatedAt = Time::time();
    }
    EXPECT_NEAR(activatedAt - asked, 2.0f, 0.05f);
    EXPECT_EQ(spied, 0);
    // The spy is still registered for this event, so the result rests on the second check: the
    // manager must have removed its own listener once done.
    EXPECT_FALSE(
        Dispatcher::instance()->hasEvent(SceneManager::SceneLoadingComplete) &&
        Dispatcher::instance()->hasListener(SceneManager::SceneLoadingComplete, manager->sceneObject()));
}

TEST_F(SceneManagerTest, PushSceneWithTheDefaultTransitionDiscardsRunningTweens) {
    Object target;
    float v = 0;
    Tweens::to<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 5.0f);
    manager->pushScene("Extra", DefaultTransition::defaultTransition(), true);
    // Passing a transition explicitly leaves running tweens alone, so the count is still 1; the
    // call without one, further down, clears them.
    EXPECT_EQ(Tweens::activeCount(), 1);
    untilIdle();
    manager->pushScene("Other", true);
    EXPECT_EQ(Tweens::activeCount(), 0);
    untilIdle();

    // A refused request does not kill the fade of the replacement under way.
    auto slow = DefaultTransition::defaultTransition();
    // A fade that takes time leaves one tween running when the next request arrives. If the
    // refused request cleared tweens before noticing the manager is busy, the count would drop to
    // 0.
    slow->setTransitionInDuration(0.5f);
    manager->pushScene("Extra", slow, true);
    manager->pushScene("Main", true);
    EXPECT_EQ(Tweens::activeCount(), 1);
    EXPECT_LT(untilIdle(), 120);
    EXPECT_TRUE(has("Extra1"));
}

TEST_F(SceneManagerTest, AnUnknownSceneIsReportedByTheEngineAndTheScreenUncovers) {
    LogCapture log;
    manager->pushScene("Nowhere", true);
    EXPECT_LT(untilIdle(), 60);
    EXPECT_FALSE(manager->isBusy());
    EXPECT_FALSE(cover->enabled());
    EXPECT_TRUE(has("Main1"));
    bool reported = false;
    // Looks only for the quoted scene name, so the rest of the message may change freely.
    for (const LogEntry& e : log.entries()) reported |= e.text.find("'Nowhere'") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(SceneManagerTest, AdditiveScenesLoadAndUnloadByName) {
    LogCapture log;
    manager->addScene("Extra");
    manager->addScene("Extra");
    manager->addScene("Other");
    EXPECT_EQ(manager->loadedAdditiveScenes(), (std::vector<std::string>{"Extra", "Other"}));
    int refused = 0;
    for (const LogEntry& e : log.entries())
        refused += e.text == "[SceneManager::loadAdditiveScene] Scene: Extra already loaded.";
    EXPECT_EQ(refused, 1);
    frames(6);  // one after the other
    EXPECT_TRUE(has("Extra1") && has("Other1") && has("Main1"));
    EXPECT_EQ(Scenes::activeScene()->name(), "Other");

    manager->unloadAdditiveScene("");  // the most recent
    rt->tick(dt);
    EXPECT_FALSE(has("Other1"));
    EXPECT_TRUE(has("Extra1"));
    // A name that is not in the list must leave it intact, as the next call still has to find
    // Extra.
    manager->unloadAdditiveScene("NotLoaded");
    manager->unloadAdditiveScene("Extra");
    rt->tick(dt);
    EXPECT_FALSE(has("Extra1"));
    EXPECT_TRUE(manager->loadedAdditiveScenes().empty());
    manager->unloadAdditiveScene("");  // nothing left: nothing happens

    manager->addScene("Extra");  // after its unload it can be added again
    EXPECT_EQ(manager->loadedAdditiveScenes(), (std::vector<std::string>{"Extra"}));

    // Unloaded before its load has finished: it goes as soon as it arrives, without errors.
    LogCapture early;
    manager->unloadAdditiveScene("Extra");
    frames(6);
    EXPECT_FALSE(has("Extra1"));
    EXPECT_TRUE(early.texts(LogLevel::Error).empty());
}


// Added and unloaded twice before the first load has finished, in one frame or across frames:
// each unload takes its own load, so nothing stays behind and a later add gives one scene.
TEST_F(SceneManagerTest, AddingAndUnloadingTwiceBeforeTheLoadEndsLeavesNothingBehind) {
    // With a gap of 0 all four calls fall in one frame; with 1, a frame passes between them, so
    // the first load may already be under way.
    for (const int gap : {0, 1}) {
        SCOPED_TRACE(gap);
        const int before = Scenes::sceneCount();
        manager->addScene("Extra");
        manager->unloadAdditiveScene("Extra");
        frames(gap);
        manager->addScene("Extra");
        frames(gap);
        manager->unloadAdditiveScene("");
        frames(8);
        EXPECT_TRUE(manager->loadedAdditiveScenes().empty());
        EXPECT_EQ(Scenes::sceneCount(), before);
        EXPECT_FALSE(has("Extra1"));

        manager->addScene("Extra");
        frames(8);
        // Exactly one more scene: an unload left pending from above would take this one away and
        // give before, and a leftover load would give before + 2.
        EXPECT_EQ(Scenes::sceneCount(), before + 1);
        manager->unloadAdditiveScene("Extra");
        frames(2);
        EXPECT_EQ(Scenes::sceneCount(), before);
    }
}

}  // namespace
