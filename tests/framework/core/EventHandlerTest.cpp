/*
 * Checks events and the handlers that carry them to methods and functions. Two targets and a free
 * function append a label to one shared list when called, and the fixture's run helper empties
 * that list, fires a handler once with payload 1 and returns what was recorded. The tests compare
 * those lists to prove call order and removal, and compare separately built handlers to prove
 * equality. The last test needs a runtime, because it destroys an engine component while a handler
 * still refers to it.
 */
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "framework/core/Event.h"
#include "framework/core/EventHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Telvo::Event;
using Telvo::EventHandler;

namespace event_handler_test {

struct Target {
    std::string name;
    // Not owned; it must point at a live list before a recording method is called.
    std::vector<std::string>* out;
    void first(engine::Object*, Event<int>& e) { out->push_back(name + ".first" + std::to_string(e.data())); }
    void second(engine::Object*, Event<int>&) { out->push_back(name + ".second"); }
    void inspect(engine::Object*, Event<int>&) const { out->push_back(name + ".inspect"); }
};
struct DerivedTarget : Target {};

// A free function has no object to hold the list, so it reaches the fixture's list through this
// pointer, which is set only while a fixture exists.
std::vector<std::string>* g_out = nullptr;
void freeHandler(engine::Object*, Event<int>&) { g_out->push_back("free"); }

class EventHandlerTest : public ::testing::Test {
protected:
    EventHandlerTest() { g_out = &out; }
    ~EventHandlerTest() override { g_out = nullptr; }
    std::vector<std::string> run(const EventHandler<int>& h) {
        out.clear();
        Event<int> e("E", 1);
        h(nullptr, e);
        return out;
    }
    std::vector<std::string> out;
    Target a{"a", &out};
    Target b{"b", &out};
};

TEST(EventTest, ToStringNamesThePayloadType) {
    // The text uses names such as Int32 and Boolean rather than the C++ ones, and a pointer
    // payload is named after the type it points to.
    EXPECT_EQ(Event<int>("E", 3).ToString(), "Event with type of data Int32");
    EXPECT_EQ(Event<bool>("E", true).ToString(), "Event with type of data Boolean");
    EXPECT_EQ(Event<std::string>("E", "x").ToString(), "Event with type of data String");
    EXPECT_EQ(Event<engine::SceneObject*>("E", nullptr).ToString(), "Event with type of data SceneObject");
}

TEST(EventTest, FieldsAreReadWriteAndStopPropagateStartsFalse) {
    Event<int> e("UPDATE_COIN", 5);
    EXPECT_EQ(e.eventName(), "UPDATE_COIN");
    EXPECT_FALSE(e.stopPropagate());
    e.data() += 2;
    e.setEventName("OTHER");
    e.setStopPropagate(true);
    EXPECT_EQ(e.data(), 7);
    EXPECT_EQ(e.eventName(), "OTHER");
    EXPECT_TRUE(e.stopPropagate());
}

TEST_F(EventHandlerTest, HandlersBuiltAfreshCompareEqualOnlyForTheSameMethodAndTarget) {
    DerivedTarget d;
    d.out = &out;
    EXPECT_EQ(EventHandler<int>(&a, &Target::first), EventHandler<int>(&a, &Target::first));
    EXPECT_FALSE(EventHandler<int>(&a, &Target::first) == EventHandler<int>(&b, &Target::first));
    EXPECT_FALSE(EventHandler<int>(&a, &Target::first) == EventHandler<int>(&a, &Target::second));
    EXPECT_EQ(EventHandler<int>(&d, &Target::first),
              EventHandler<int>(static_cast<Target*>(&d), &Target::first));
    EXPECT_EQ(EventHandler<int>::bind<&Target::first>(&a), EventHandler<int>(&a, &Target::first));
    EXPECT_FALSE(EventHandler<int>::bind<&Target::first>(&a) == EventHandler<int>::bind<&Target::second>(&a));
    EXPECT_EQ(EventHandler<int>(&freeHandler), EventHandler<int>(&freeHandler));
    // The address of the key is what tells these handlers apart; both keys hold 0, yet they
    // compare as different targets.
    int key1 = 0, key2 = 0;
    auto lambda = [](engine::Object*, Event<int>&) {};
    EXPECT_EQ(EventHandler<int>(&key1, lambda), EventHandler<int>(&key1, lambda));
    EXPECT_FALSE(EventHandler<int>(&key1, lambda) == EventHandler<int>(&key2, lambda));
}

TEST_F(EventHandlerTest, CombinedMembersRunInOrderAndRemovalTakesTheLastOccurrence) {
    const EventHandler<int> first(&a, &Target::first);
    const EventHandler<int> second(&b, &Target::second);
    EventHandler<int> h = first + second + first + EventHandler<int>(&a, &Target::inspect) + &freeHandler;
    EXPECT_EQ(run(h), (std::vector<std::string>{"a.first1", "b.second", "a.first1", "a.inspect", "free"}));

    // The handler passed in is a new one, so removal works by equality. Of the two equal members
    // at positions 0 and 2, the one at 2 goes; taking the first instead would put b.second at the
    // front.
    h -= EventHandler<int>(&a, &Target::first);
    EXPECT_EQ(run(h), (std::vector<std::string>{"a.first1", "b.second", "a.inspect", "free"}));

    const EventHandler<int> before = h;
    // One member has this target and another has this method, but none has both, so nothing is
    // removed.
    h -= EventHandler<int>(&b, &Target::first);  // not a member
    EXPECT_EQ(h, before);

    h = first;
    // Removing the only member leaves an empty handler, and calling that does nothing.
    h -= first;
    EXPECT_TRUE(h.empty());
    EXPECT_TRUE(run(h).empty());
}

TEST_F(EventHandlerTest, HandlerIsSkippedOnceItsEngineTargetIsDestroyed) {
    engine::Runtime rt;
    struct Comp : engine::Component {
        int calls = 0;
        void on(engine::Object*, Event<int>&) { ++calls; }
    };
    auto& c = rt.createObject("o").addComponent<Comp>();
    EventHandler<int> h(&c, &Comp::on);
    Event<int> e("E", 1);
    h(nullptr, e);
    EXPECT_EQ(c.calls, 1);
    engine::destroyImmediate(&c);
    // The handler still holds the component here, so it has to notice the destruction itself and
    // skip the call.
    h(nullptr, e);
    // The runtime keeps the memory until the end of the frame, so the counter can still be read.
    EXPECT_EQ(c.calls, 1);
}

}  // namespace event_handler_test
