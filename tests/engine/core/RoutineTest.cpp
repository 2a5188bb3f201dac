/*
 * Tests coroutines run by components: what each kind of wait waits for, how routines nest or wait
 * on one another, and what ends them. Routines append to a log in their host component, and the
 * tests compare that log after a chosen number of frames. startRoutine runs the body at once up to
 * its first wait; after that, progress comes from running frames.
 */
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// The log lives in the component and is destroyed with it, so a test that destroys the host can
// check only the handles afterwards.
struct Host : Component {
    std::vector<std::string> log;
    Routine waitScaled(float s) {
        log.push_back("begin");
        co_await seconds(s);
        log.push_back("scaled");
    }
    Routine waitReal(float s) {
        co_await realSeconds(s);
        log.push_back("real");
    }
    Routine frames() {
        co_await nextFrame();
        // The frame number in the entry shows in which frame the wait ended, and not just that it
        // ended.
        log.push_back("f" + std::to_string(Time::frameCount()));
        co_await endOfFrame();
        log.push_back("eof" + std::to_string(Time::frameCount()));
    }
    Routine inner() {
        co_await nextFrame();
        log.push_back("inner");
    }
    Routine outer() {
        co_await inner();
        log.push_back("outer");
    }
    bool flag = false;
    Routine waitFlag() {
        co_await until([this] { return flag; });
        log.push_back("flag");
    }
    // Ends only when something stops it, so a handle that is no longer running proves that the
    // stop worked.
    Routine forever() {
        for (;;) {
            co_await nextFrame();
            log.push_back("tick");
        }
    }
    Routine throws() {
        // Waiting first makes the exception arise while a frame is running, and not inside the
        // startRoutine call.
        co_await nextFrame();
        throw std::runtime_error("[Host::throws] failed");
    }
};

using RoutineTest = RuntimeTest;

TEST_F(RoutineTest, ScaledWaitStallsUnderTimeScaleZeroWhileRealWaitRuns) {
    auto& h = createObject("h").addComponent<Host>();
    h.startRoutine(h.waitScaled(0.5f));
    h.startRoutine(h.waitReal(0.5f));
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin"}));  // runs at once up to the first wait
    Time::setTimeScale(0);
    // 60 frames of 1/60 s make about 1 s of real time, well past the 0.5 s wait, while scaled time
    // stands still.
    frames(60);
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin", "real"}));
    Time::setTimeScale(1);
    // The scaled wait still needs its full 0.5 s, since nothing counted while time was stopped.
    // That is 30 frames, plus one as a margin for rounding.
    frames(31);
    EXPECT_EQ(h.log.back(), "scaled");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
    auto& h = createObject("h").addComponent<Host>();
    frames(1);
    h.startRoutine(h.frames());
    frames(1);
    // The frame run before the start was number 1. Both waits end in frame 2, as the end of a
    // frame comes after the point where nextFrame resumes.
    EXPECT_EQ(h.log, (std::vector<std::string>{"f2", "eof2"}));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    auto& h = createObject("h").addComponent<Host>();
    h.startRoutine(h.outer());
    // One frame is enough: the inner routine reaches its wait during startRoutine, and when it
    // ends the outer one continues in the same frame.
    frames(1);
    EXPECT_EQ(h.log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(rt->runningRoutineCount(), 0);
}

TEST_F(RoutineTest, UntilWaitsForThePredicate) {
    auto& h = createObject("h").addComponent<Host>();
    h.startRoutine(h.waitFlag());
    frames(3);
    EXPECT_TRUE(h.log.empty());
    h.flag = true;
    frames(1);
    EXPECT_EQ(h.log, (std::vector<std::string>{"flag"}));
}

TEST_F(RoutineTest, StoppedIndividuallyAllAtOnceOnDeactivationAndOnDestroy) {
    auto& o = createObject("h");
    auto& h = o.addComponent<Host>();
    auto r1 = h.startRoutine(h.forever());
    auto r2 = h.startRoutine(h.forever());
    // Each running routine adds one tick per frame, so the log size counts them: 2 after this
    // frame, then 3 once r1 is stopped and only r2 still ticks.
    frames(1);
    EXPECT_EQ(h.log.size(), 2u);
    h.stopRoutine(r1);
    EXPECT_FALSE(r1.isRunning());
    EXPECT_TRUE(r2.isRunning());
    frames(1);
    EXPECT_EQ(h.log.size(), 3u);
    h.stopAllRoutines();
    EXPECT_FALSE(r2.isRunning());
    auto r3 = h.startRoutine(h.forever());
    o.setActive(false);
    EXPECT_FALSE(r3.isRunning());
    // The object has to be active again before r4 can start, as startRoutine refuses inactive
    // ones.
    o.setActive(true);
    auto r4 = h.startRoutine(h.forever());
    destroyImmediate(o);
    EXPECT_FALSE(r4.isRunning());
    // Runs on after the host is gone, to show that frames cope with the removed routine. The log
    // went with the host and is not read here.
    frames(2);
}

TEST_F(RoutineTest, CannotStartOnInactiveObject) {
    LogCapture log;
    auto& o = createObject("h");
    auto& h = o.addComponent<Host>();
    o.setActive(false);
    // The refusal is reported through one logged error and a handle that is not running; no
    // exception reaches the caller.
    auto r = h.startRoutine(h.forever());
    EXPECT_FALSE(r.isRunning());
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
    LogCapture log;
    auto& h = createObject("h").addComponent<Host>();
    auto r = h.startRoutine(h.throws());
    // The first frame resumes the routine and it throws. The second would log the message again if
    // the routine were still scheduled.
    frames(2);
    EXPECT_FALSE(r.isRunning());
    EXPECT_EQ(log.count("[Host::throws] failed"), 1);
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
    struct Waiter : Host {
        Routine waitOther(RoutineHandle other) {
            co_await other;
            log.push_back("after");
        }
    };
    auto& h = createObject("h").addComponent<Waiter>();
    auto first = h.startRoutine(h.waitScaled(0.1f));
    h.startRoutine(h.waitOther(first));
    // A wait of 0.1 s takes 6 frames of 1/60 s: 5 frames give about 0.083 s, and the 3 that follow
    // bring it to about 0.133 s.
    frames(5);
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin"}));
    frames(3);
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin", "scaled", "after"}));
}

// Waiting on nothing goes on in the next frame: an empty predicate, or a routine that has ended
// and is gone (its owner destroyed after the wait began, before the wait was next looked at).
TEST_F(RoutineTest, AWaitOnNothingGoesOnInTheNextFrame) {
    struct Waiter : Host {
        Routine waitNothing() {
            // An empty predicate counts as fulfilled; it is neither called nor waited on forever.
            co_await until({});
            log.push_back("until");
        }
        Routine waitOther(RoutineHandle other) {
            co_await nextFrame();
            co_await other;
            log.push_back("after");
        }
    };
    struct Killer : Component {
        SceneObject* victim = nullptr;
        void lateUpdate() override {
            // Clearing the pointer while reading it makes the destruction happen once and leaves
            // no pointer to the destroyed object for the next frame.
            if (SceneObject* v = std::exchange(victim, nullptr)) destroyImmediate(v);
        }
    };
    auto& w = createObject("w").addComponent<Waiter>();
    w.startRoutine(w.waitNothing());
    frames(1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"until"}));

    w.log.clear();
    auto& other = createObject("other").addComponent<Host>();
    // This routine never finishes by itself, so only the destruction of its owner can release the
    // one waiting on it.
    const RoutineHandle endless = other.startRoutine(other.forever());
    w.startRoutine(w.waitOther(endless));
    // In the next frame the wait begins (routines), then the other's owner goes (late update).
    createObject("killer").addComponent<Killer>().victim = &other.sceneObject();
    frames(1);
    EXPECT_TRUE(w.log.empty());
    frames(1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"after"}));
}

}  // namespace
