/*
 * Covers the Dispatcher's three ways of delivering an event: broadcast to every listener of a
 * name, local delivery to the sender's entry, and propagation up the sender's parents. Handlers
 * are filed by event name and then by the scene object they listen under, and removal matches a
 * handler by identity, not by instance. Listener components append what they receive to a shared
 * list, which each test compares with the exact expected order. Many tests change the
 * registrations from inside a running handler, through Listener's also hook, to pin down what the
 * current delivery still sees.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/core/Dispatcher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::EventHandler;
using testing_support::RuntimeTest;

namespace dispatcher_test {

// Points at the running fixture's calls list. Handlers use it without a null check, so they may
// run only while a DispatcherTest exists.
std::vector<std::string>* g_calls = nullptr;

// Records every call as "<label>:<payload>" (or "<label>:sender=<name>" for propagation tests).
struct Listener : engine::Component {
    std::string label;
    std::function<void(engine::Object*, Event<int>&)> also;  // extra work done inside the handler
    void onInt(engine::Object* sender, Event<int>& e) {
        // A sender is appended after "<": payload 3 sent by b and received by b gives "b:3<b",
        // while a broadcast with a null sender gives just "b:3".
        g_calls->push_back(label + ":" + std::to_string(e.data()) + (sender ? "<" + sender->name() : ""));
        // Runs after the call is recorded, so whatever the hook triggers, a nested broadcast for
        // example, shows up later in the list.
        if (also) also(sender, e);
    }
    void onIntAgain(engine::Object*, Event<int>&) { g_calls->push_back(label + ":again"); }
    void onBool(engine::Object*, Event<bool>&) { g_calls->push_back(label + ":bool"); }
    // Builds a new handler on each call. Removal with such a fresh copy works because object and
    // method identify it.
    EventHandler<int> handler() { return {this, &Listener::onInt}; }
};

// The type named at the end is the payload of the list already stored, not of the handler or event
// that was refused: a bool handler meeting an int list reports Int32.
constexpr const char* kMismatchAdd =
    "[Dispatcher::add<TEventData>] Delegate signatures is not matched with method signature! "
    "Telvo.EventHandler<Int32>";
constexpr const char* kMismatchRemove =
    "[Dispatcher::remove<TEventData>] Delegate signatures is not matched with method signature! "
    "Telvo.EventHandler<Int32>";
constexpr const char* kMismatchDispatch =
    "[Dispatcher::dispatch] Delegate signatures is not matched with method signature! "
    "Telvo.EventHandler<Int32>";
constexpr const char* kMismatchPropagate =
    "[Dispatcher::propagate] Delegate signatures is not matched with method signature! "
    "Telvo.EventHandler<Int32>";

class DispatcherTest : public RuntimeTest {
protected:
    DispatcherTest() : d(scene().createObject("Dispatcher").addComponent<Dispatcher>()) { g_calls = &calls; }
    ~DispatcherTest() override {
        // Ends the runtime while calls and log still exist. Left to the base class, it would
        // happen after these members are gone, as a derived class's members are destroyed first.
        rt.reset();
        g_calls = nullptr;
    }
    Listener& listener(const std::string& label, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = scene().createObject(label);
        if (parent) o.transform().setParent(&parent->transform());
        auto& l = o.addComponent<Listener>();
        l.label = label;
        return l;
    }
    void listen(Listener& l, const char* name = "E") { d.add(name, l.sceneObject(), l.handler()); }
    // Sends with a null sender and without the local flag, which reaches every listener of the
    // name.
    void broadcast(int value = 1, const char* name = "E") {
        Event<int> e(name, value);
        d.dispatch(nullptr, e);
    }

    Dispatcher& d;
    std::vector<std::string> calls;
    engine::LogCapture log;
};

TEST_F(DispatcherTest, DuplicateHandlerIsCalledTwiceAndRemovalTakesOneCopyAtATime) {
    auto& a = listener("a");
    listen(a);
    listen(a);
    broadcast();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "a:1"}));

    d.remove("E", a.sceneObject(), a.handler());
    calls.clear();
    broadcast();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1"}));

    // Taking the last copy also drops the listener's entry, and with no entries left the event
    // name goes too.
    d.remove("E", a.sceneObject(), a.handler());
    EXPECT_FALSE(d.hasListener("E", a.sceneObject()));
    EXPECT_FALSE(d.hasEvent("E"));
    EXPECT_EQ(d.eventCount(), 0u);

    // Removing what is not there changes nothing and reports nothing.
    d.remove("E", a.sceneObject(), a.handler());
    listen(a, "F");
    // Same object but another method, so it matches nothing and the registered handler stays.
    d.remove("F", a.sceneObject(), EventHandler<int>(&a, &Listener::onIntAgain));
    EXPECT_EQ(d.handlerCount("F", a.sceneObject()), 1u);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(DispatcherTest, ComponentsOfOneObjectShareOneEntryCalledInRegistrationOrder) {
    auto& first = listener("first");
    auto& second = first.sceneObject().addComponent<Listener>();
    second.label = "second";
    auto& other = listener("other");
    listen(first);
    listen(other);
    listen(second);
    // Entries are counted per scene object, so first and second make one. That entry keeps the
    // place it got when first was added, which is why second runs before other although it was
    // registered after it.
    EXPECT_EQ(d.listenerCount("E"), 2u);
    broadcast();
    EXPECT_EQ(calls, (std::vector<std::string>{"first:1", "second:1", "other:1"}));
}

TEST_F(DispatcherTest, PayloadMismatchesAreLoggedAsInformationAndSkipOnlyThatListener) {
    auto& a = listener("a");
    auto& b = listener("b");
    auto& c = listener("c");
    listen(a);
    listen(c);
    // `a`'s object holds an int list: a bool handler under it is refused.
    d.add("E", a.sceneObject(), EventHandler<bool>(&a, &Listener::onBool));
    d.remove("E", a.sceneObject(), EventHandler<bool>(&a, &Listener::onBool));
    EXPECT_EQ(d.handlerCount("E", a.sceneObject()), 1u);
    // b's object has no entry yet, so this handler starts a bool list there instead of being
    // refused.
    d.add("E", b.sceneObject(), EventHandler<bool>(&b, &Listener::onBool));

    Event<bool> flag("E", true);
    d.dispatch(nullptr, flag);  // a and c hold int lists: two messages, b is called
    Event<bool> local("E", true);
    d.dispatch(&a.sceneObject(), local, true);
    d.propagate(&a.sceneObject(), local);

    EXPECT_EQ(calls, (std::vector<std::string>{"b:bool"}));
    EXPECT_EQ(log.count(kMismatchAdd), 1);
    EXPECT_EQ(log.count(kMismatchRemove), 1);
    // Two come from the broadcast, for a and c, and one from the local delivery to a. The
    // propagation that starts at a reports under its own text.
    EXPECT_EQ(log.count(kMismatchDispatch), 3);
    EXPECT_EQ(log.count(kMismatchPropagate), 1);
    for (const auto& entry : log.entries()) EXPECT_EQ(entry.level, engine::LogLevel::Info) << entry.text;

    calls.clear();
    broadcast(7);  // the int broadcast meets b's bool list the same way and still reaches a and c
    EXPECT_EQ(calls, (std::vector<std::string>{"a:7", "c:7"}));
    EXPECT_EQ(log.countContaining("Telvo.EventHandler<Boolean>"), 1);
}

TEST_F(DispatcherTest, LocalDeliveryReachesOnlyTheSendersOwnEntry) {
    auto& a = listener("a");
    auto& b = listener("b");
    listen(a);
    listen(b);
    Event<int> e("E", 3);
    // The last argument limits delivery to the sender's entry, so a hears nothing although it
    // listens to the same event.
    d.dispatch(&b.sceneObject(), e, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:3<b"}));

    calls.clear();
    auto& stranger = scene().createObject("stranger");
    // A sender without an entry, or no sender at all, reaches nobody; local delivery does not fall
    // back to a broadcast.
    d.dispatch(&stranger, e, true);
    d.dispatch(nullptr, e, true);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DispatcherTest, GlobalListenerHandlersAreBroadcastToo) {
    auto& a = listener("a");
    // Without a listener object the handler is filed under the shared global listener, so a's own
    // object does not count as listening. Removal has to use the same form without an object.
    d.add("E", a.handler());
    EXPECT_TRUE(d.hasListener("E", Dispatcher::globalListener()));
    EXPECT_FALSE(d.hasListener("E", a.sceneObject()));
    broadcast(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:4"}));
    d.remove("E", a.handler());
    EXPECT_FALSE(d.hasEvent("E"));
}

TEST_F(DispatcherTest, BroadcastSkipsListenersRemovedBeforeTheirTurnAndCallsAddedOnesOnlyNextTime) {
    auto& a = listener("a");
    auto& b = listener("b");
    auto& c = listener("c");
    auto& late = listener("late");
    listen(a);
    listen(b);
    listen(c);
    a.also = [&](engine::Object*, Event<int>& e) {
        // Later payloads leave the registrations alone; otherwise the second broadcast would add
        // late and onIntAgain once more.
        if (e.data() != 1) return;
        d.remove("E", b.sceneObject(), b.handler());
        listen(late);
        // c's list changes before its turn: it is called with the list as it is then.
        d.add("E", c.sceneObject(), EventHandler<int>(&c, &Listener::onIntAgain));
    };
    broadcast(1);
    // b is gone before its turn and late joined after the broadcast began, so neither is called. c
    // already shows the handler added to it a moment ago.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "c:1", "c:again"}));
    calls.clear();
    broadcast(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2", "c:2", "c:again", "late:2"}));
}

TEST_F(DispatcherTest, ListenerRemovedAndAddedAgainBeforeItsTurnIsCalled) {
    auto& a = listener("a");
    auto& b = listener("b");
    listen(a);
    listen(b);
    a.also = [&](engine::Object*, Event<int>&) {
        // Unlike a listener that is new to the event, b was registered when the broadcast began.
        // Its turn still stands and finds the handler that was added back, and b is called once,
        // not twice.
        d.remove("E", b.sceneObject(), b.handler());
        listen(b);
    };
    broadcast();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST_F(DispatcherTest, NameThatLosesEveryListenerDuringABroadcastIsNewForTheNextOne) {
    auto& a = listener("a");
    auto& b = listener("b");
    auto& c = listener("c");
    listen(a);
    listen(b);
    a.also = [&](engine::Object*, Event<int>& e) {
        if (e.data() != 1) return;
        // Taking away both listeners removes the name itself while its broadcast is still running.
        // Adding c then registers the name anew, and the running broadcast does not pick that up.
        d.remove("E", a.sceneObject(), a.handler());
        d.remove("E", b.sceneObject(), b.handler());
        EXPECT_FALSE(d.hasEvent("E"));
        listen(c);
    };
    broadcast(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1"}));
    calls.clear();
    broadcast(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c:2"}));
}

TEST_F(DispatcherTest, NestedBroadcastsOfTheSameEventEachUseTheirOwnKeys) {
    auto& a = listener("a");
    auto& b = listener("b");
    auto& c = listener("c");
    listen(a);
    listen(b);
    listen(c);
    b.also = [&](engine::Object*, Event<int>& e) {
        // Only payload 1 sends again, which keeps the recursion to one level.
        if (e.data() == 1) broadcast(2);
    };
    broadcast(1);
    // The inner broadcast runs to its end, c included, inside b's handler; then the outer one goes
    // on with c at the place it had reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2", "c:2", "c:1"}));
}

TEST_F(DispatcherTest, ThrowingHandlerEndsTheDeliveryAndLeavesTheMapsUsable) {
    auto& a = listener("a");
    auto& b = listener("b");
    auto& c = listener("c");
    listen(a);
    listen(b);
    listen(c);
    a.also = [&](engine::Object*, Event<int>& e) {
        if (e.data() != 1) return;
        // Removing b before throwing means the exception leaves a broadcast whose registrations
        // changed midway, so the state must be put right while unwinding.
        d.remove("E", b.sceneObject(), b.handler());
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(broadcast(1), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1"}));
    // The exception reaches the caller and c is not called, but b's removal holds: a and c remain.
    EXPECT_EQ(d.listenerCount("E"), 2u);

    calls.clear();
    broadcast(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2", "c:2"}));
    d.remove("E", a.sceneObject(), a.handler());
    d.remove("E", c.sceneObject(), c.handler());
    EXPECT_EQ(d.eventCount(), 0u);
}

TEST_F(DispatcherTest, BroadcastIgnoresStopPropagate) {
    auto& a = listener("a");
    auto& b = listener("b");
    listen(a);
    listen(b);
    // Here the flag has no effect on the listeners after a; propagation is what obeys it.
    a.also = [](engine::Object*, Event<int>& e) { e.setStopPropagate(true); };
    broadcast();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST_F(DispatcherTest, PropagationClimbsTheParentsWithTheOriginalSenderUntilStopped) {
    auto& grandparent = listener("grandparent");
    auto& parent = listener("parent", &grandparent.sceneObject());
    auto& child = listener("child", &parent.sceneObject());
    auto& bystander = listener("bystander");
    // grandparent is registered first yet called last, as the climb follows the parent chain and
    // not the order of registration. bystander listens too but is no ancestor of child, so it must
    // stay silent.
    for (Listener* l : {&grandparent, &parent, &child, &bystander}) listen(*l);

    Event<int> e("E", 5);
    d.propagate(&child.sceneObject(), e);
    EXPECT_EQ(calls, (std::vector<std::string>{"child:5<child", "parent:5<child", "grandparent:5<child"}));

    calls.clear();
    // The parent's handler sets the flag while it runs, so its own call is recorded and the climb
    // ends before grandparent.
    parent.also = [](engine::Object*, Event<int>& ev) { ev.setStopPropagate(true); };
    Event<int> stopped("E", 6);
    d.propagate(&child.sceneObject(), stopped);
    EXPECT_EQ(calls, (std::vector<std::string>{"child:6<child", "parent:6<child"}));

    // A sender without an entry starts at its parent; a mismatched ancestor is passed over silently.
    calls.clear();
    d.remove("E", child.sceneObject(), child.handler());
    d.remove("E", parent.sceneObject(), parent.handler());
    // The parent's int handler is gone, and with it the hook that stopped the climb. An int event
    // now finds a bool list there and moves on to grandparent, with child still given as the
    // sender.
    d.add("E", parent.sceneObject(), EventHandler<bool>(&parent, &Listener::onBool));
    Event<int> fromChild("E", 7);
    d.propagate(&child.sceneObject(), fromChild);
    EXPECT_EQ(calls, (std::vector<std::string>{"grandparent:7<child"}));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(DispatcherTest, PropagationFromARootWithoutEntryCallsNobody) {
    auto& a = listener("a");
    listen(a);
    auto& root = scene().createObject("root");
    Event<int> e("E", 1);
    // root has neither an entry nor a parent, so the climb ends at once, even though a listens to
    // the same event.
    d.propagate(&root, e);
    d.propagate(nullptr, e);
    Event<int> unknown("Nobody", 1);
    // An event name nobody registered is quietly ignored, even when the sender listens to another
    // event.
    d.propagate(&a.sceneObject(), unknown);
    d.dispatch(nullptr, unknown);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(DispatcherTest, HandlerOfADestroyedComponentIsNotCalled) {
    auto& a = listener("a");
    auto& b = listener("b");
    listen(a);
    listen(b);
    // Destroys the component and not its scene object, so the entry for that object stays and is
    // still counted below.
    engine::destroyImmediate(&a);  // never removed its handler
    broadcast();
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1"}));
    EXPECT_EQ(d.listenerCount("E"), 2u);  // the dispatcher does not notice destroyed listeners
}

TEST_F(DispatcherTest, CallableRegisteredWithAListenerDiesWithIt) {
    // The callables capture what lives on the listener: calling them after it is gone would read
    // freed memory.
    auto& a = listener("a");
    auto& b = listener("b");
    struct Payload {
        std::string text = "still here, long enough to live on the heap";
    };
    // A second component on a's object, whose address serves as the callable's identity; the
    // object itself is the listener.
    auto* owned = &a.sceneObject().addComponent<Listener>();
    // The pointer is moved into the callable, so weak shows whether the dispatcher still keeps
    // that callable.
    auto payload = std::make_shared<Payload>();
    std::weak_ptr<Payload> weak = payload;
    d.add("E", a.sceneObject(),
          EventHandler<int>(static_cast<const void*>(owned), [owned, p = std::move(payload)](engine::Object*, Event<int>&) {
              g_calls->push_back(owned->label + p->text);
          }));
    d.add("E", b.sceneObject(), EventHandler<int>(&b, [&b](engine::Object*, Event<int>& e) {
              g_calls->push_back(b.label + ":" + std::to_string(e.data()));
          }));
    // Here the listener object itself goes, whereas for b below only the component named as the
    // identity does. Neither callable may run afterwards, as each would read a destroyed Listener.
    engine::destroyImmediate(&a.sceneObject());
    engine::destroyImmediate(&b);  // the identity of b's callable: a destroyed component
    broadcast();
    EXPECT_TRUE(calls.empty());
    // The dead entry was dropped (with what its callable held); b's object still listens.
    EXPECT_EQ(d.listenerCount("E"), 1u);
    // The payload is gone only if the callable itself was freed, not merely skipped.
    EXPECT_TRUE(weak.expired());
}

TEST_F(DispatcherTest, ManyAddsAndRemovesKeepOrderAndEntries) {
    // Holes left by removals are compacted now and then; what remains keeps its order.
    std::vector<Listener*> ls;
    for (int i = 0; i < 40; ++i) {
        ls.push_back(&listener("l" + std::to_string(i)));
        listen(*ls.back());
    }
    for (int i = 0; i < 40; ++i)
        if (i % 3 != 0) d.remove("E", ls[i]->sceneObject(), ls[i]->handler());
    broadcast();
    std::vector<std::string> want;
    // Indices 0, 3, 6 up to 39 were kept, so 14 of the 40 remain, in their original order.
    for (int i = 0; i < 40; i += 3) want.push_back("l" + std::to_string(i) + ":1");
    EXPECT_EQ(calls, want);
    EXPECT_EQ(d.listenerCount("E"), want.size());
    // Handlers piled up under one listener come off last first, then first last.
    auto& one = listener("one");
    for (int i = 0; i < 100; ++i) d.add("Many", one.sceneObject(), one.handler());
    EXPECT_EQ(d.handlerCount("Many", one.sceneObject()), 100u);
    // One copy goes per call, so it takes all hundred removals before the name disappears.
    for (int i = 0; i < 100; ++i) d.remove("Many", one.sceneObject(), one.handler());
    EXPECT_FALSE(d.hasEvent("Many"));
    // Names come and go without disturbing each other's lookups.
    for (int i = 0; i < 70; ++i) d.add("N" + std::to_string(i), one.sceneObject(), one.handler());
    // Even numbers go and odd ones stay, so a lookup has to get past removed names and still find
    // its own.
    for (int i = 0; i < 70; i += 2) d.remove("N" + std::to_string(i), one.sceneObject(), one.handler());
    for (int i = 0; i < 70; ++i) EXPECT_EQ(d.hasEvent("N" + std::to_string(i)), i % 2 == 1) << i;
}

TEST_F(DispatcherTest, TheSendersOwnHandlerCanStopPropagation) {
    auto& parent = listener("parent");
    auto& child = listener("child", &parent.sceneObject());
    // The flag is set at the very first step, on the sender's own entry, and already keeps the
    // event from the parent.
    child.also = [](engine::Object*, Event<int>& e) { e.setStopPropagate(true); };
    listen(parent);
    listen(child);
    Event<int> e("E", 4);
    d.propagate(&child.sceneObject(), e);
    EXPECT_EQ(calls, (std::vector<std::string>{"child:4<child"}));
}

TEST_F(DispatcherTest, AnEmptyHandlerRegistersNothing) {
    auto& a = listener("a");
    d.add("E", a.sceneObject(), EventHandler<int>());
    // The form without a listener object must not leave an entry under the global listener either.
    d.add("E", EventHandler<int>());
    EXPECT_FALSE(d.hasEvent("E"));
    EXPECT_EQ(d.eventCount(), 0u);
}

TEST_F(DispatcherTest, NamesAreFoundAtEveryFillOfTheNameIndex) {
    // The index doubles when half full: counts around 16, 32 and 64 names cross its sizes.
    auto& a = listener("a");
    for (int n : {15, 16, 17, 31, 32, 33, 63, 64, 65}) {
        // A separate prefix for each count keeps the names of one round from matching those of
        // another.
        const std::string prefix = "N" + std::to_string(n) + "_";
        for (int i = 0; i < n; ++i) d.add(prefix + std::to_string(i), a.sceneObject(), a.handler());
        EXPECT_EQ(d.eventCount(), static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_TRUE(d.hasEvent(prefix + std::to_string(i))) << n << " " << i;
        EXPECT_FALSE(d.hasEvent(prefix + "absent"));
        calls.clear();
        // Sends the name added last with the count as payload, so the round of 16 names expects
        // "a:16".
        Event<int> e(prefix + std::to_string(n - 1), n);
        d.dispatch(nullptr, e);
        EXPECT_EQ(calls, (std::vector<std::string>{"a:" + std::to_string(n)}));
        // Emptying the dispatcher lets the next round compare eventCount() with its own count
        // alone.
        for (int i = 0; i < n; ++i) d.remove(prefix + std::to_string(i), a.sceneObject(), a.handler());
        EXPECT_EQ(d.eventCount(), 0u);
    }
}

TEST_F(DispatcherTest, ALambdaHandlerThatRemovesItselfWhileRunningFinishesItsCall) {
    auto& a = listener("a");
    // Its address is the handler's identity. Being static, it can be used in the lambda without a
    // capture.
    static const int key = 0;
    // Registered as a temporary: the stored list is the only owner of the lambda. The removal
    // matches it by identity and frees that list while the lambda runs.
    d.add("E", a.sceneObject(),
          EventHandler<int>(&key, [this, &a, text = std::string(80, 'x')](engine::Object*, Event<int>&) {
              // The callable given here is null, because the address of key is enough to find the
              // registered handler.
              d.remove("E", a.sceneObject(), EventHandler<int>(&key, nullptr));
              // Reads a captured string after the removal. The dispatcher has to keep the running
              // lambda alive until it returns, or this would touch freed memory.
              g_calls->push_back(text.substr(0, 3));
          }));
    broadcast();
    EXPECT_EQ(calls, (std::vector<std::string>{"xxx"}));
    EXPECT_FALSE(d.hasEvent("E"));
}

}  // namespace dispatcher_test
