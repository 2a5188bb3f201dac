// Lifecycle and routine behaviours that a broken runtime would get wrong while the frame still
// looks normal: which hooks run, how often, in which order, and in which frame.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using testing_support::RuntimeTest;

namespace lifecycle_edges {

// Points at the running test's list. Components are made by the runtime and by scene builders,
// which have no reference to the fixture, so they record through this; it must be set whenever a
// Rec hook can run.
std::vector<std::string>* g_calls = nullptr;

// Appends "label.hook" to the shared list. The label is read when the hook runs, so one assigned
// after addComponent names only the calls that come later.
struct Rec : Component {
    std::string label = "R";
    void awake() override { g_calls->push_back(label + ".awake"); }
    void onEnable() override { g_calls->push_back(label + ".onEnable"); }
    void start() override { g_calls->push_back(label + ".start"); }
    void onDisable() override { g_calls->push_back(label + ".onDisable"); }
    void onDestroy() override { g_calls->push_back(label + ".onDestroy"); }
};

// Deactivates its own object when it wakes.
struct Sleeper : Rec {
    // Records first, so the list shows that awake ran even though the object is switched off
    // straight after.
    void awake() override {
        Rec::awake();
        sceneObject().setActive(false);
    }
};

struct ChildRec : Rec {
    // Set in the constructor so that the label is right even if awake runs inside addComponent,
    // before a caller could assign it.
    ChildRec() { label = "P-child"; }
};

// Makes a child object with a recorder in awake.
struct Spawner : Rec {
    // The child is made and given its component first and only then put under this object, while
    // the parent is itself still waking. That leaves two ways to enable it: on its own and along
    // with its parent.
    void awake() override {
        Rec::awake();
        SceneObject& child = createObject("P-child");
        child.addComponent<ChildRec>();
        child.transform().setParent(&transform());
    }
};

class LifecycleEdgesTest : public RuntimeTest {
protected:
    LifecycleEdgesTest() { g_calls = &calls; }
    // The runtime goes first because tearing it down can still call hooks that write to `calls`.
    // Left to the base class, it would be destroyed after this class's members, with the list
    // already gone.
    ~LifecycleEdgesTest() override {
        rt.reset();
        g_calls = nullptr;
    }
    // Counts entries equal to the whole string, so "P.onEnable" does not also count
    // "P-child.onEnable".
    int count(const std::string& entry) const { return static_cast<int>(std::count(calls.begin(), calls.end(), entry)); }
    std::vector<std::string> calls;
};

// Builds objects into a scene that is being loaded.
template <class F>
struct Built final : SceneSource {
    explicit Built(F f) : fill(std::move(f)) {}
    std::string sceneName() const override { return "Built"; }
    std::string scenePath() const override { return "Built"; }
    int buildIndex() const override { return -1; }
    // Runs the callback once to build everything and returns 1.0f, so the load needs no further
    // steps.
    float buildStep(Scene& into) override {
        fill(into);
        return 1.0f;
    }
    F fill;
};
// Deduces the lambda's type, which a caller could not write out as the argument of Built.
template <class F>
std::unique_ptr<SceneSource> built(F f) {
    return std::make_unique<Built<F>>(std::move(f));
}

TEST_F(LifecycleEdgesTest, DisabledBeforeItsFirstFrameNeverStarts) {
    auto& a = createObject("a").addComponent<Rec>();
    a.label = "A";
    // Disabled before a frame has run, so start is still outstanding; the same goes for B,
    // switched off through its object.
    a.setEnabled(false);
    auto& b = createObject("b").addComponent<Rec>();
    b.label = "B";
    b.sceneObject().setActive(false);
    frames(2);
    EXPECT_EQ(count("A.start"), 0);
    EXPECT_EQ(count("B.start"), 0);
    // Start was held back, not dropped: enabling the component lets it run in the next frame.
    a.setEnabled(true);
    frames(1);
    EXPECT_EQ(count("A.start"), 1);
}

TEST_F(LifecycleEdgesTest, ChildrenMadeInAwakeDuringALoadAreEnabledOnce) {
    rt->loadScene(built([](Scene& into) {
                      SceneObject& p = into.createObject("p");
                      // Labelling after addComponent works here because objects built by a load
                      // wake only when the builder has returned.
                      p.addComponent<Spawner>().label = "P";
                  }),
                  LoadSceneMode::Single);
    frames(2);
    EXPECT_EQ(count("P.onEnable"), 1);
    EXPECT_EQ(count("P-child.awake"), 1);
    // Once for the child, though it was enabled while its parent was in the middle of waking.
    EXPECT_EQ(count("P-child.onEnable"), 1);
    EXPECT_EQ(count("P-child.start"), 1);
}

TEST_F(LifecycleEdgesTest, AComponentThatNeverWokeGetsNoOnDestroy) {
    auto& o = createObject("o");
    // Switched off before the component is added, so awake is held back and there is nothing for
    // onDestroy to undo.
    o.setActive(false);
    o.addComponent<Rec>().label = "Asleep";
    destroyImmediate(o);
    EXPECT_EQ(count("Asleep.onDestroy"), 0);
    EXPECT_EQ(count("Asleep.awake"), 0);
}

TEST_F(LifecycleEdgesTest, DestroyingDisablesEverythingBeforeDestroyingAnything) {
    auto& parent = createObject("p");
    parent.addComponent<Rec>().label = "P1";
    parent.addComponent<Rec>().label = "P2";
    auto& child = createObject("c");
    child.transform().setParent(&parent.transform());
    child.addComponent<Rec>().label = "C1";
    child.addComponent<Rec>().label = "C2";
    frames(1);
    // Drops the entries from waking and starting, so the list below holds the teardown alone.
    calls.clear();
    destroy(parent);
    frames(1);
    // Two full passes, one disabling and one destroying, both taking the parent before the child
    // and components in the order they were added. An onDisable hook can therefore still count on
    // its neighbours not having had onDestroy.
    EXPECT_EQ(calls, (std::vector<std::string>{"P1.onDisable", "P2.onDisable", "C1.onDisable", "C2.onDisable",
                                               "P1.onDestroy", "P2.onDestroy", "C1.onDestroy", "C2.onDestroy"}));
}

TEST_F(LifecycleEdgesTest, DeactivatingDuringActivationStopsTheRemainingComponentsFromWaking) {
    // Added to an inactive object, then the object is activated; and the same built by a load.
    auto& o = createObject("o");
    o.setActive(false);
    o.addComponent<Sleeper>().label = "S";
    o.addComponent<Rec>().label = "After";
    o.setActive(true);
    EXPECT_EQ(count("S.awake"), 1);
    EXPECT_EQ(count("After.awake"), 0);
    // The setActive(false) made inside awake wins over the setActive(true) that was still running.
    EXPECT_FALSE(o.activeSelf());
    rt->loadScene(built([](Scene& into) {
                      SceneObject& p = into.createObject("p");
                      p.addComponent<Sleeper>().label = "LS";
                      p.addComponent<Rec>().label = "LAfter";
                  }),
                  LoadSceneMode::Additive);
    // The load takes effect during this frame; the same rule must hold on that path, where the
    // runtime wakes the built objects itself.
    frames(1);
    EXPECT_EQ(count("LS.awake"), 1);
    EXPECT_EQ(count("LAfter.awake"), 0);
}

TEST_F(LifecycleEdgesTest, UnloadingTheActiveSceneMakesTheFirstLoadedSceneActive) {
    Scene& first = scene();
    Scene& second = rt->createScene("second");
    Scene& third = rt->createScene("third");
    rt->setActiveScene(second);
    rt->unloadScene(second);
    frames(1);
    // Falls back to the first scene in load order, not to the most recent one, which would be
    // `third`.
    EXPECT_EQ(rt->activeScene(), &first);
    rt->setActiveScene(third);
    rt->unloadScene(first);
    frames(1);
    EXPECT_EQ(rt->activeScene(), &third);  // unloading another scene keeps the active one
    rt->unloadScene(third);
    frames(1);
    // With no scene left there is no active one, and the runtime must accept that.
    EXPECT_EQ(rt->activeScene(), nullptr);
}

// --- routines ---

struct Waiter : Component {
    std::vector<long long> resumedIn;  // frame numbers
    // A factory, not a stored awaiter, so the wait is made inside the routine at the moment it is
    // awaited. It must be set before waitOnce runs, since calling an empty std::function throws.
    std::function<WaitAwaiter()> makeWait;
    bool startInUpdate = false;
    Routine waitOnce() {
        co_await makeWait();
        resumedIn.push_back(Time::frameCount());
    }
    // Starts the routine from inside a frame's update, which a test body cannot do; the flag is
    // cleared first so it happens once per request.
    void update() override {
        if (!startInUpdate) return;
        startInUpdate = false;
        startRoutine(waitOnce());
    }
    Routine quick() { co_return; }
    // The handle is taken by value, so the coroutine keeps its own copy while it is suspended.
    Routine awaitEnded(RoutineHandle h) {
        co_await h;
        resumedIn.push_back(Time::frameCount());
    }
    Routine failing() {
        // Waits a frame first, so the exception is thrown when the runtime resumes the routine and
        // not inside startRoutine.
        co_await nextFrame();
        throw std::runtime_error("[Waiter::failing] nested failure");
    }
    bool outerWentOn = false;
    // `outerWentOn` stays false if the nested exception ends this routine at the co_await, as it
    // should.
    Routine outer() {
        co_await failing();
        outerWentOn = true;
    }
};

TEST_F(LifecycleEdgesTest, WaitsStartedInUpdateResumeInALaterFrame) {
    const std::vector<std::pair<const char*, std::function<WaitAwaiter()>>> waits = {
        {"nextFrame", [] { return nextFrame(); }},
        {"seconds(0)", [] { return seconds(0); }},
        {"realSeconds(0)", [] { return realSeconds(0); }},
        {"until(true)", [] { return until([] { return true; }); }},
    };
    for (auto& [name, wait] : waits) {
        auto& w = createObject(name).addComponent<Waiter>();
        w.makeWait = wait;
        frames(1);  // started
        w.startInUpdate = true;
        // The coming frame's update starts the wait. If the count is now 10, it starts in 11 and
        // must resume in 12, even for waits that are already over, such as seconds(0).
        const long long startedIn = Time::frameCount() + 1;
        // One frame to start, one to resume, and one more in which a second resumption would show
        // up.
        frames(3);
        ASSERT_EQ(w.resumedIn.size(), 1u) << name;
        EXPECT_EQ(w.resumedIn[0], startedIn + 1) << name;
    }
}

TEST_F(LifecycleEdgesTest, AwaitingARoutineThatEndedContinuesAtOnce) {
    auto& w = createObject("w").addComponent<Waiter>();
    RoutineHandle done = w.startRoutine(w.quick());
    // A routine that does not suspend runs to its end inside startRoutine, so the handle is
    // already finished here.
    ASSERT_FALSE(done.isRunning());
    frames(1);
    w.startRoutine(w.awaitEnded(done));
    // No frame has run since startRoutine, so the awaiting routine must have gone straight on.
    ASSERT_EQ(w.resumedIn.size(), 1u);
    EXPECT_EQ(w.resumedIn[0], Time::frameCount());
}

TEST_F(LifecycleEdgesTest, AnExceptionInANestedRoutineEndsItsCallerAndIsReported) {
    auto& w = createObject("w").addComponent<Waiter>();
    LogCapture log;
    RoutineHandle h = w.startRoutine(w.outer());
    frames(3);
    EXPECT_FALSE(w.outerWentOn);
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(log.count("[Waiter::failing] nested failure"), 1);
    // Neither the failed routine nor its caller may stay behind in the runtime's list.
    EXPECT_EQ(rt->runningRoutineCount(), 0);
}

// Asks for the next scene as soon as it wakes: one with a plain recorder ("Last"), or with `again`
// one more of itself, forever.
struct Handover : Rec {
    bool again = false;
    void awake() override {
        Rec::awake();
        // The flag is captured by value because the load replaces this scene, and the builder must
        // not depend on this component still being alive.
        Runtime::current().loadScene(built([more = again](Scene& into) {
                                         SceneObject& next = into.createObject("next");
                                         if (more) {
                                             auto& h = next.addComponent<Handover>();
                                             h.label = "Next";
                                             // Set after addComponent but still in time, as awake,
                                             // which reads it, comes only after the builder
                                             // returns.
                                             h.again = true;
                                         } else {
                                             next.addComponent<Rec>().label = "Last";
                                         }
                                     }),
                                     LoadSceneMode::Single);
    }
};

TEST_F(LifecycleEdgesTest, ALoadAskedForWhileASceneWakesReplacesItBeforeTheFrameEnds) {
    rt->loadScene(built([](Scene& into) { into.createObject("first").addComponent<Handover>().label = "First"; }),
                  LoadSceneMode::Single);
    frames(1);
    // Both loads ran at this frame's end: the first scene woke and went, never started.
    EXPECT_EQ(count("First.awake"), 1);
    EXPECT_EQ(count("First.onDestroy"), 1);
    EXPECT_EQ(count("First.start"), 0);
    ASSERT_EQ(rt->scenes().size(), 1u);
    EXPECT_EQ(count("Last.awake"), 1);
    // Waking belongs to the load at the frame's end; start waits for the next frame.
    EXPECT_EQ(count("Last.start"), 0);
    frames(1);
    EXPECT_EQ(count("Last.start"), 1);

    // A scene that always asks for another is carried a few rounds a frame, then waits: no hang.
    calls.clear();
    rt->loadScene(built([](Scene& into) {
                      auto& r = into.createObject("loop").addComponent<Handover>();
                      r.label = "Next";
                      r.again = true;
                  }),
                  LoadSceneMode::Single);
    frames(1);
    const int woke = count("Next.awake");
    // At least two wakes show that loads are chained within a frame, and at most eight that the
    // chain is cut off. The exact limit is left open.
    EXPECT_GE(woke, 2);
    EXPECT_LE(woke, 8);
    EXPECT_EQ(count("Next.start"), 0);
}

}  // namespace lifecycle_edges
