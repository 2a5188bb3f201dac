#include "app/desktop/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

using desktop::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

namespace {

// A clock that only moves when the loop "works" or the pacer sleeps.
struct FakeTime {
    Clock::time_point now{};
    std::vector<Clock::time_point> sleeps;
    FramePacer pacer{[this] { return now; },
                     [this](Clock::time_point t) {
                         sleeps.push_back(t);
                         if (t > now) now = t;
                     }};
    void work(int ms) { now += milliseconds(ms); }
};

float ms(float seconds) { return seconds * 1000.0f; }

TEST(FramePacerTest, TargetRateSpacesFramesEvenlyWhateverTheWork) {
    FakeTime t;
    EXPECT_EQ(t.pacer.nextFrame(50), 0.0f);  // the first frame has no predecessor
    for (int work : {3, 12, 0, 19}) {
        t.work(work);
        EXPECT_NEAR(ms(t.pacer.nextFrame(50)), 20.0f, 0.01f) << "after " << work << " ms of work";
    }
    EXPECT_EQ(t.sleeps.size(), 4u);
}

TEST(FramePacerTest, NoTargetNeverWaits) {
    FakeTime t;
    t.pacer.nextFrame(-1);
    t.work(7);
    EXPECT_NEAR(ms(t.pacer.nextFrame(-1)), 7.0f, 0.01f);
    t.work(1);
    EXPECT_NEAR(ms(t.pacer.nextFrame(0)), 1.0f, 0.01f);
    EXPECT_TRUE(t.sleeps.empty());
}

TEST(FramePacerTest, AStallMovesTheScheduleInsteadOfBursting) {
    FakeTime t;
    t.pacer.nextFrame(100);
    t.work(5);
    t.pacer.nextFrame(100);  // on time: 10 ms
    t.work(250);             // a stall of many periods
    EXPECT_NEAR(ms(t.pacer.nextFrame(100)), 250.0f, 0.01f);
    // The next frames are paced from the stall on, not run back to back to catch up.
    t.work(1);
    EXPECT_NEAR(ms(t.pacer.nextFrame(100)), 10.0f, 0.01f);
    t.work(1);
    EXPECT_NEAR(ms(t.pacer.nextFrame(100)), 10.0f, 0.01f);
}

TEST(FramePacerTest, ARateChangeTakesEffectOnTheNextFrame) {
    FakeTime t;
    t.pacer.nextFrame(100);
    EXPECT_NEAR(ms(t.pacer.nextFrame(100)), 10.0f, 0.01f);
    EXPECT_NEAR(ms(t.pacer.nextFrame(25)), 40.0f, 0.01f);
    EXPECT_NEAR(ms(t.pacer.nextFrame(25)), 40.0f, 0.01f);
}

}  // namespace
