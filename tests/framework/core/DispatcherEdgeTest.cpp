// Dispatcher paths that ordinary use rarely reaches: the sender's own handler ending a
// propagation, empty handlers, the name index around its growth points, and a callable that
// removes itself while it runs.
#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::EventHandler;

namespace {

class DispatcherEdgeTest : public testing_support::RuntimeTest {
protected:
    DispatcherEdgeTest() : d(scene().createObject("Dispatcher").addComponent<Dispatcher>()) {}

    // A handler under `key` that records "<label>".
    EventHandler<int> recorder(const void* key, std::string label) {
        return EventHandler<int>(key, [this, label](engine::Object*, Event<int>&) { calls.push_back(label); });
    }

    Dispatcher& d;
    std::vector<std::string> calls;
};

TEST_F(DispatcherEdgeTest, TheSendersOwnHandlerCanStopThePropagation) {
    engine::SceneObject& parent = scene().createObject("parent");
    engine::SceneObject& child = scene().createObject("child");
    child.transform().setParent(&parent.transform());
    d.add("E", parent, recorder(&parent, "parent"));
    bool stop = true;
    d.add("E", child, EventHandler<int>(&child, [&](engine::Object*, Event<int>& e) {
              calls.push_back("child");
              e.setStopPropagate(stop);
          }));

    Event<int> stopped("E", 1);
    d.propagate(child, stopped);
    EXPECT_EQ(calls, std::vector<std::string>{"child"});

    calls.clear();
    stop = false;
    Event<int> climbing("E", 2);
    d.propagate(child, climbing);
    EXPECT_EQ(calls, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(DispatcherEdgeTest, AnEmptyHandlerRegistersNothing) {
    engine::SceneObject& a = scene().createObject("a");
    d.add("E", a, EventHandler<int>());
    EXPECT_FALSE(d.hasEvent("E"));
    EXPECT_EQ(d.eventCount(), 0u);

    // Nor does it change an existing entry, of either payload type.
    d.add("E", a, recorder(&a, "a"));
    d.add("E", a, EventHandler<int>());
    d.add("E", a, EventHandler<bool>());
    EXPECT_EQ(d.handlerCount("E", a), 1u);
    d.add("Other", EventHandler<int>());
    EXPECT_EQ(d.eventCount(), 1u);
    Event<int> e("E", 1);
    d.dispatch(nullptr, e);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST_F(DispatcherEdgeTest, EveryNameIsFoundAroundTheIndexsGrowthPoints) {
    engine::SceneObject& key = scene().createObject("key");
    for (int count : {15, 16, 17, 31, 32, 33, 63, 64, 65}) {
        SCOPED_TRACE(std::to_string(count) + " names");
        auto name = [](int i) { return "Name" + std::to_string(i); };
        for (int i = 0; i < count; ++i) d.add(name(i), key, recorder(&key, name(i)));
        ASSERT_EQ(d.eventCount(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) EXPECT_TRUE(d.hasEvent(name(i))) << name(i);
        EXPECT_FALSE(d.hasEvent("Absent"));
        EXPECT_FALSE(d.hasEvent(name(count)));

        // Every other name goes; the rest are still found and delivered to, the others not.
        for (int i = 0; i < count; i += 2) d.remove(name(i), key, recorder(&key, name(i)));
        calls.clear();
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(d.hasEvent(name(i)), i % 2 == 1) << name(i);
            Event<int> e(name(i), i);
            d.dispatch(nullptr, e);
            if (i % 2 == 1) expected.push_back(name(i));
        }
        EXPECT_EQ(calls, expected);

        // Names added back are found again; then everything goes.
        for (int i = 0; i < count; i += 2) d.add(name(i), key, recorder(&key, name(i)));
        for (int i = 0; i < count; ++i) EXPECT_TRUE(d.hasEvent(name(i))) << name(i);
        for (int i = 0; i < count; ++i) d.remove(name(i), key, recorder(&key, name(i)));
        EXPECT_EQ(d.eventCount(), 0u);
        EXPECT_FALSE(d.hasEvent(name(0)));
    }
}

TEST_F(DispatcherEdgeTest, ACallableThatRemovesItselfWhileRunningFinishesSafely) {
    // The callable's captures must outlive its own removal: it reads them after removing itself.
    engine::SceneObject& a = scene().createObject("a");
    engine::SceneObject& b = scene().createObject("b");
    const std::string label = "a long label, long enough to live on the heap";
    int key = 0;
    auto self = [this, &a, &key, label](engine::Object*, Event<int>&) {
        d.remove("E", a, EventHandler<int>(&key, [](engine::Object*, Event<int>&) {}));
        calls.push_back(label);
    };
    d.add("E", a, EventHandler<int>(&key, self));
    d.add("E", b, recorder(&b, "b"));

    Event<int> e("E", 1);
    d.dispatch(nullptr, e);
    EXPECT_EQ(calls, (std::vector<std::string>{label, "b"}));
    EXPECT_FALSE(d.hasListener("E", a));

    // The same under a list of two members, the first removing itself: the second still runs.
    // (a's entry is made anew, so it now comes after b's.)
    int key2 = 0;
    d.add("E", a, EventHandler<int>(&key2, [this, &a, &key2, label](engine::Object*, Event<int>&) {
              d.remove("E", a, EventHandler<int>(&key2, [](engine::Object*, Event<int>&) {}));
              calls.push_back("first " + label);
          }));
    d.add("E", a, recorder(&a, "second"));
    calls.clear();
    d.dispatch(nullptr, e);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "first " + label, "second"}));
    EXPECT_EQ(d.handlerCount("E", a), 1u);
}

}  // namespace
