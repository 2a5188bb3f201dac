// When routines resume relative to the frame they waited in, how awaiting a finished routine
// behaves, and how a failure inside a nested routine ends its caller.
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using RoutineTimingTest = RuntimeTest;

// Starts one routine from its first update, so the wait begins in the middle of a frame.
struct StartsInUpdate : Component {
    // Called inside run(), so the wait object is made in the frame being measured and not when the
    // case table is built.
    std::function<WaitAwaiter()> makeWait;
    std::vector<long long> resumedIn;  // frame numbers
    // -1 stands for not started yet; update() tests it so that the routine starts once only.
    long long startedIn = -1;
    Routine run() {
        co_await makeWait();
        resumedIn.push_back(Time::frameCount());
    }
    void update() override {
        // Without this guard later updates would start more routines, and their frames would end
        // up in resumedIn too.
        if (startedIn >= 0) return;
        startedIn = Time::frameCount();
        startRoutine(run());
    }
};

TEST_F(RoutineTimingTest, WaitsStartedDuringUpdateResumeInALaterFrame) {
    struct Case {
        const char* what;
        std::function<WaitAwaiter()> wait;
    };
    const Case cases[] = {
        {"nextFrame", [] { return nextFrame(); }},
        {"seconds(0)", [] { return seconds(0.0f); }},
        {"realSeconds(0)", [] { return realSeconds(0.0f); }},
        {"until(true)", [] { return until([] { return true; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& h = createObject(c.what).addComponent<StartsInUpdate>();
        h.makeWait = c.wait;
        frames(1);
        ASSERT_GE(h.startedIn, 0);
        EXPECT_TRUE(h.resumedIn.empty()) << "resumed in the frame the wait began";
        frames(1);
        // Comparing the whole vector checks the count as well as the frame: one resume, exactly
        // one frame after the start.
        EXPECT_EQ(h.resumedIn, std::vector<long long>{h.startedIn + 1});
    }
}

struct Chain : Component {
    std::vector<std::string> log;
    // There is no co_await here, so the body runs to its end inside startRoutine() and the handle
    // comes back already ended.
    Routine quick() {
        log.push_back("quick");
        co_return;
    }
    Routine waitFor(RoutineHandle other) {
        co_await other;
        log.push_back("after " + std::to_string(Time::frameCount()));
    }
    Routine failing() {
        // Waiting a frame first makes the throw happen after startRoutine() has returned, while
        // caller() is suspended on this routine.
        co_await nextFrame();
        throw std::runtime_error("[Chain::failing] broke");
    }
    Routine caller() {
        log.push_back("caller begins");
        co_await failing();
        // Must never show up in the log: the failure ends caller() at the co_await above.
        log.push_back("caller goes on");
    }
};

TEST_F(RoutineTimingTest, AwaitingARoutineThatHasEndedContinuesAtOnce) {
    auto& c = createObject("c").addComponent<Chain>();
    // Brings the frame count to 2, the number in the "after 2" entry expected below.
    frames(2);
    RoutineHandle ended = c.startRoutine(c.quick());
    ASSERT_FALSE(ended.isRunning());
    // A default handle refers to no routine; awaiting it must not suspend either.
    const RoutineHandle empty;
    for (const RoutineHandle& h : {ended, empty}) {
        c.log.clear();
        RoutineHandle waiter = c.startRoutine(c.waitFor(h));
        EXPECT_EQ(c.log, std::vector<std::string>{"after 2"});  // within the call, not a frame later
        EXPECT_FALSE(waiter.isRunning());
    }
}

TEST_F(RoutineTimingTest, AFailureInANestedRoutineEndsItsCallerAndIsReported) {
    LogCapture log;
    auto& c = createObject("c").addComponent<Chain>();
    RoutineHandle h = c.startRoutine(c.caller());
    EXPECT_TRUE(h.isRunning());
    frames(3);
    EXPECT_EQ(c.log, std::vector<std::string>{"caller begins"});
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(log.count("[Chain::failing] broke"), 1);
    // Both the failed routine and its caller must be gone from the runtime's count.
    EXPECT_EQ(rt->runningRoutineCount(), 0);
}

}  // namespace
