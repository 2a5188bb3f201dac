/*
 * Checks two ways of limiting how often a task runs. A TaskRepeater, once activated, checks on its
 * own while frames advance; a TaskInterval runs its task only when a caller asks and the interval
 * has passed. The fixture's tasks note the game time of each run, so the tests compare gaps
 * between runs.
 */
#include "engine/core/Runtime.h"
#include "framework/core/TaskInterval.h"
#include "framework/core/TaskRepeater.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using Telvo::TaskInterval;
using Telvo::TaskRepeater;
using testing_support::RuntimeTest;

namespace task_test {

struct Owner : engine::Component {};

class TaskRepeaterTest : public RuntimeTest {
protected:
    Owner& owner = scene().createObject("Owner").addComponent<Owner>();
    std::vector<double> runs;
    void record() { runs.push_back(rt->timeState().time); }
};

TEST_F(TaskRepeaterTest, RunsAtMostOncePerIntervalAtCheckGranularity) {
    TaskRepeater idle(owner, 0.1f, [this] { record(); });
    frames(10, 0.1f);
    EXPECT_TRUE(runs.empty());  // nothing runs until activated

    TaskRepeater repeater(owner, 1.0f, [this] { record(); });
    repeater.activate();
    repeater.activate();        // a second activation starts no second routine
    EXPECT_TRUE(runs.empty());  // the first check comes before the interval has passed
    frames(45, 0.1f);           // 4.5 s, checked every 0.2 s
    ASSERT_GE(runs.size(), 3u);
    ASSERT_LE(runs.size(), 4u);
    EXPECT_GE(runs[0], 2.0 - 1e-6);
    // The lower bound is the interval; the upper bound adds one check period, 1.0 + 0.2 = 1.2 s,
    // since a run waits for the next check.
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_GE(runs[i] - runs[i - 1], 1.0 - 1e-6);
        EXPECT_LE(runs[i] - runs[i - 1], 1.2 + 1e-6);
    }

    repeater.deactivate();
    frames(30, 0.1f);
    EXPECT_EQ(runs.size(), 4u);
}

TEST_F(TaskRepeaterTest, StopsWithItsOwnerAndWithItself) {
    {
        TaskRepeater repeater(owner, 0.2f, [this] { record(); });
        repeater.activate();
        frames(10, 0.1f);
        EXPECT_FALSE(runs.empty());
    }
    // Taken after the repeater's destructor has run, so a later run would mean its routine
    // outlived it.
    const auto afterScope = runs.size();
    frames(10, 0.1f);
    EXPECT_EQ(runs.size(), afterScope);

    TaskRepeater repeater(owner, 0.2f, [this] { record(); });
    repeater.activate();
    // The repeater itself stays alive and activated here; switching off the owner's object alone
    // must stop it.
    owner.sceneObject().setActive(false);
    const auto atDeactivation = runs.size();
    frames(10, 0.1f);
    EXPECT_EQ(runs.size(), atDeactivation);
}

TEST_F(TaskRepeaterTest, TaskIntervalRunsOnlyWhenTheIntervalHasPassed) {
    int count = 0;
    TaskInterval longWait(owner, 2.0f, [&] { ++count; });
    EXPECT_FALSE(longWait.requestTaskExecution());  // time 0 < interval - 1
    frames(10, 0.1f);                               // time 1 = interval - 1
    EXPECT_TRUE(longWait.requestTaskExecution());
    EXPECT_FALSE(longWait.requestTaskExecution());
    // The full 2 s counts from the last run: 1.9 s is refused, and two more frames make 2.1 s.
    frames(19, 0.1f);  // 1.9 s after the run
    EXPECT_FALSE(longWait.requestTaskExecution());
    frames(2, 0.1f);
    EXPECT_TRUE(longWait.requestTaskExecution());
    EXPECT_EQ(count, 2);
}

}  // namespace task_test
