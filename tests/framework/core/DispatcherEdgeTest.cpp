// Dispatcher paths that ordinary use rarely reaches: the sender's own handler ending a
// propagation, empty handlers, the name index around its growth points and names of every
// length, a callable that removes itself while it runs, method handlers whose object needs
// adjusting or whose method is virtual, and a nested broadcast after a listener came back.
#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::EventHandler;

namespace {

std::vector<std::string>* g_calls = nullptr;

// A handler method of a second base: a member pointer to it, taken as one of the derived class,
// carries an adjustment of the object.
struct Tagged {
    std::string mark;
    void onInt(engine::Object*, Event<int>& e) { g_calls->push_back(mark + ":" + std::to_string(e.data())); }
};
struct TaggedComponent : engine::Component, Tagged {};

struct Shape : engine::Component {
    virtual void onInt(engine::Object*, Event<int>&) { g_calls->push_back("shape"); }
    virtual void onOther(engine::Object*, Event<int>&) { g_calls->push_back("shape other"); }
};
struct Circle final : Shape {
    void onInt(engine::Object*, Event<int>&) override { g_calls->push_back("circle"); }
};

class DispatcherEdgeTest : public testing_support::RuntimeTest {
protected:
    DispatcherEdgeTest() : d(scene().createObject("Dispatcher").addComponent<Dispatcher>()) { g_calls = &calls; }
    ~DispatcherEdgeTest() override { g_calls = nullptr; }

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

TEST_F(DispatcherEdgeTest, NamesOfEveryLengthAreToldApartByEachOfTheirBytes) {
    // Names are hashed and compared a word at a time: for every length, names that differ in one
    // byte only (first, middle or last) each reach their own listener.
    engine::SceneObject& key = scene().createObject("key");
    for (std::size_t length = 1; length <= 40; ++length) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const std::string base(length, 'n');
        std::vector<std::string> names{base};
        for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            std::string name = base;
            name[at] = 'x';
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        for (const std::string& name : names) d.add(name, key, recorder(&key, name));
        for (const std::string& name : names) {
            calls.clear();
            Event<int> e(name, 1);
            d.dispatch(nullptr, e);
            EXPECT_EQ(calls, std::vector<std::string>{name});
        }
        EXPECT_FALSE(d.hasEvent(base.substr(1) + "y"));
        for (const std::string& name : names) d.remove(name, key, recorder(&key, name));
    }
    EXPECT_EQ(d.eventCount(), 0u);
}

TEST_F(DispatcherEdgeTest, MethodHandlersReachTheRightObjectAndTheOverride) {
    auto& tagged = scene().createObject("tagged").addComponent<TaggedComponent>();
    tagged.mark = "tagged";
    void (TaggedComponent::*viaDerived)(engine::Object*, Event<int>&) = &Tagged::onInt;
    auto& circle = scene().createObject("circle").addComponent<Circle>();
    d.add("E", tagged.sceneObject(), EventHandler<int>(&tagged, viaDerived));
    d.add("E", circle.sceneObject(), EventHandler<int>(&circle, &Shape::onInt));
    d.add("E", circle.sceneObject(), EventHandler<int>(&circle, &Shape::onOther));

    Event<int> e("E", 3);
    d.dispatch(nullptr, e);
    d.dispatch(&circle.sceneObject(), e, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"tagged:3", "circle", "shape other", "circle", "shape other"}));

    // Built afresh, the same handlers remove what was added.
    d.remove("E", tagged.sceneObject(), EventHandler<int>(&tagged, viaDerived));
    d.remove("E", circle.sceneObject(), EventHandler<int>(&circle, &Shape::onInt));
    EXPECT_EQ(d.handlerCount("E", circle.sceneObject()), 1u);
    EXPECT_FALSE(d.hasListener("E", tagged.sceneObject()));
}

TEST_F(DispatcherEdgeTest, ANestedBroadcastAfterAListenerCameBackCallsItOnce) {
    // b is removed and added back during the outer broadcast, then the same event is sent again:
    // the inner broadcast calls b once (at its new place, after c), and the outer one still calls
    // b at its old turn.
    engine::SceneObject& a = scene().createObject("a");
    engine::SceneObject& b = scene().createObject("b");
    engine::SceneObject& c = scene().createObject("c");
    auto record = [this](engine::SceneObject& key, const std::string& label) {
        return EventHandler<int>(&key, [this, label](engine::Object*, Event<int>& e) {
            calls.push_back(label + ":" + std::to_string(e.data()));
        });
    };
    d.add("E", a, EventHandler<int>(&a, [&, this](engine::Object*, Event<int>& e) {
              calls.push_back("a:" + std::to_string(e.data()));
              if (e.data() != 1) return;
              d.remove("E", b, record(b, "b"));
              d.add("E", b, record(b, "b"));
              Event<int> again("E", 2);
              d.dispatch(nullptr, again);
          }));
    d.add("E", b, record(b, "b"));
    d.add("E", c, record(c, "c"));

    Event<int> e("E", 1);
    d.dispatch(nullptr, e);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "a:2", "c:2", "b:2", "b:1", "c:1"}));
    EXPECT_EQ(d.listenerCount("E"), 3u);
}

}  // namespace
