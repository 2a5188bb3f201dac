#include "engine/core/RoutineSlots.h"

#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Counts one tick per frame for `frames` frames; `started` counts the copies that ran.
struct Ticker : Component {
    RoutineSlots slots;
    int ticks = 0;
    int started = 0;
    Routine tick(int frames) {
        ++started;
        for (int i = 0; i < frames; ++i) {
            ++ticks;
            co_await nextFrame();
        }
    }
};

class RoutineSlotsTest : public RuntimeTest {
protected:
    Ticker& host() { return createObject("host").addComponent<Ticker>(); }
    SceneObject& createObject(const char* name) { return rt->createObject(name); }
};

TEST_F(RoutineSlotsTest, ASecondStartJoinsOrRestartsButNeverRunsBeside) {
    struct Case {
        RoutineSlots::Policy policy;
        int started, ticks;  // after 10 frames: one start, a second one 3 frames later
    };
    for (const Case c : {Case{RoutineSlots::Policy::Join, 1, 5}, Case{RoutineSlots::Policy::Restart, 2, 9}}) {
        Ticker& h = host();
        h.slots.start(h, "t", h.tick(5), c.policy);
        frames(3);
        h.slots.start(h, "t", h.tick(5), c.policy);
        frames(10);
        EXPECT_EQ(h.started, c.started);
        EXPECT_EQ(h.ticks, c.ticks);  // one tick per frame at any time: never two copies at once
        EXPECT_FALSE(h.slots.running("t"));
    }
}

TEST_F(RoutineSlotsTest, SlotsAreIndependentAndFreeAgainOnceTheirRoutineEnded) {
    Ticker& h = host();
    h.slots.start(h, "a", h.tick(2));
    h.slots.start(h, "b", h.tick(2));
    EXPECT_TRUE(h.slots.running("a"));
    EXPECT_TRUE(h.slots.running("b"));
    frames(3);
    EXPECT_FALSE(h.slots.running("a"));
    h.slots.start(h, "a", h.tick(2));
    EXPECT_EQ(h.started, 3);
    h.slots.stop("a");
    EXPECT_FALSE(h.slots.running("a"));
    frames(2);
    EXPECT_EQ(h.ticks, 5);  // 2 + 2, then the stopped copy's first tick only
}

TEST_F(RoutineSlotsTest, SlotsServeOneComponentOnly) {
    Ticker& a = host();
    Ticker& b = host();
    a.slots.start(a, "t", a.tick(1));
    EXPECT_THROW(a.slots.start(b, "t", b.tick(1)), std::logic_error);
    EXPECT_EQ(b.started, 0);
}

}  // namespace
