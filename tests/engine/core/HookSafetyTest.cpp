// What hooks may do to the objects the runtime is walking: destroy siblings, reparent, step the
// runtime, and what several runtimes in one process do to each other.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace engine;
using testing_support::RuntimeTest;

namespace hook_safety {

// Counts by label, written by the hooks and owned by the fixture, which sets and clears this
// pointer.
std::map<std::string, int>* g_destroyed = nullptr;

// On its onDestroy, destroys the sibling component named `victim` at once.
struct Killer : Component {
    std::string label;
    std::string victim;
    void onDestroy() override {
        // Counted before the victim is looked up, so a call that comes back to this component
        // through its victim shows up as 2.
        ++(*g_destroyed)[label];
        if (victim.empty()) return;
        for (auto& c : sceneObject().components())
            if (auto* k = dynamic_cast<Killer*>(c.get()); k && k->label == victim) destroyImmediate(k);
    }
};

class HookSafetyTest : public RuntimeTest {
protected:
    HookSafetyTest() { g_destroyed = &destroyed; }
    ~HookSafetyTest() override {
        // Objects left over from a test may run onDestroy here, and that writes through
        // `g_destroyed`.
        rt.reset();
        g_destroyed = nullptr;
    }
    std::map<std::string, int> destroyed;
};

TEST_F(HookSafetyTest, OnDestroyThatDestroysSiblingsCallsEachOnDestroyOnce) {
    // victims before and after the killer in the component list
    struct Case {
        std::vector<std::pair<std::string, std::string>> killers;  // label, victim
    };
    // The first case destroys a later sibling, the second an earlier and a later one. The third is
    // a ring, a to c to b to a, which would never end if a component already being destroyed could
    // be destroyed again.
    const std::vector<Case> cases = {
        {{{"a", "b"}, {"b", ""}, {"c", ""}}},
        {{{"a", ""}, {"b", "a"}, {"c", "d"}, {"d", ""}}},
        {{{"a", "c"}, {"b", "a"}, {"c", "b"}}},
    };
    for (const Case& c : cases) {
        // The cases reuse the same labels, so counts must not carry over.
        destroyed.clear();
        auto& o = createObject("o");
        for (auto& [label, victim] : c.killers) {
            auto& k = o.addComponent<Killer>();
            k.label = label;
            k.victim = victim;
        }
        destroyImmediate(o);
        // operator[] inserts 0 for a label never seen, so a skipped hook fails here just as a
        // repeated one does.
        for (auto& [label, victim] : c.killers) EXPECT_EQ(destroyed[label], 1) << label;
    }
}

TEST_F(HookSafetyTest, DestroyingOneComponentWhoseOnDestroyDestroysASibling) {
    auto& o = createObject("o");
    auto& a = o.addComponent<Killer>();
    a.label = "a";
    a.victim = "b";
    o.addComponent<Killer>().label = "b";
    o.addComponent<Killer>().label = "c";
    destroyImmediate(a);
    // Comparing the whole map also proves that c was left alone.
    EXPECT_EQ(destroyed, (std::map<std::string, int>{{"a", 1}, {"b", 1}}));
    EXPECT_EQ(o.components().size(), 2u);  // the transform and c
    destroyImmediate(o);
    EXPECT_EQ(destroyed["c"], 1);
}

struct Adopter : Component {
    Ref<SceneObject> parent;
    std::string error;
    void onDestroy() override {
        // Makes a child under its own object, which is going away.
        SceneObject& child = createObject("late child");
        try {
            // The owner is in the middle of its destruction, so this must throw and leave the
            // child as a root. The exception is caught here so that it does not leave the hook.
            child.transform().setParent(&sceneObject().transform());
        } catch (const std::logic_error& e) {
            error = e.what();
        }
        // The bool is stored as 1 when the child has no parent, which is the value the test looks
        // for.
        g_destroyed->emplace("late child kept", child.parent() == nullptr);
    }
};

TEST_F(HookSafetyTest, ReparentingUnderADestroyedOrDyingObjectIsRefused) {
    auto& gone = createObject("gone");
    Ref<SceneObject> goneRef(gone);
    auto& child = createObject("child");
    destroyImmediate(gone);
    try {
        child.transform().setParent(&gone.transform());
        FAIL() << "accepted a destroyed parent";
    } catch (const std::logic_error& e) {
        // The test relies on the function name in the message, not on its full wording.
        EXPECT_NE(std::string(e.what()).find("[Transform::setParent]"), std::string::npos);
    }
    EXPECT_EQ(child.parent(), nullptr);

    auto& dying = createObject("dying");
    auto& adopter = dying.addComponent<Adopter>();
    (void)adopter;
    destroyImmediate(dying);
    EXPECT_EQ(destroyed["late child kept"], 1);
    // The object made inside the hook outlives its creator: it is still found by name and is still
    // a root.
    ASSERT_NE(rt->find("late child"), nullptr);
    EXPECT_EQ(rt->find("late child")->parent(), nullptr);
}

struct Stepper : Component {
    std::string error;
    // update already runs inside a tick, so this call is nested. The message is kept in `error`
    // because the test can inspect it only after the frame.
    void update() override {
        try {
            Runtime::current().tick(0.01f);
        } catch (const std::logic_error& e) {
            error = e.what();
        }
    }
};

TEST_F(HookSafetyTest, TickFromAHookIsRefusedAndTheFrameGoesOn) {
    auto& s = createObject("s").addComponent<Stepper>();
    frames(2);
    // Two outer frames count as two, so the refused ticks added none.
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_NE(s.error.find("[Runtime::tick]"), std::string::npos);
}

TEST(RuntimeOrderTest, RuntimesMayEndInAnyOrder) {
    for (bool oldestFirst : {true, false}) {
        auto a = std::make_unique<Runtime>();
        auto b = std::make_unique<Runtime>();
        // The runtime created last becomes the current one.
        EXPECT_EQ(Runtime::currentOrNull(), b.get());
        SceneObject& inA = a->createObject("in a");
        Ref<SceneObject> refA(inA);
        if (oldestFirst) {
            a.reset();
            EXPECT_EQ(Runtime::currentOrNull(), b.get());
            // A Ref becomes empty when the runtime owning its object ends, even though that
            // runtime was not the current one.
            EXPECT_FALSE(refA);
            b->createObject("x");
            b->step(2);
            EXPECT_EQ(Time::frameCount(), 2);
            b.reset();
        } else {
            b.reset();
            // Ending the newer runtime makes the older one current again, and its objects can be
            // found by identifier once more.
            EXPECT_EQ(Runtime::currentOrNull(), a.get());
            EXPECT_EQ(Object::findById(inA.instanceId()), &inA);
            a.reset();
        }
        EXPECT_EQ(Runtime::currentOrNull(), nullptr);
    }
}

TEST(RuntimeOrderTest, EachRuntimeHasItsOwnIdentities) {
    Runtime a;
    SceneObject& x = a.createObject("x");
    // Copied because it is needed after x has been destroyed.
    const InstanceId id = x.instanceId();
    {
        Runtime b;  // current now; the same sequence of identifiers
        SceneObject& y = b.createObject("y");
        EXPECT_EQ(y.instanceId(), id);
        // Both runtimes hold an object with this identifier, and the lookup answers from the
        // current one. When b leaves its scope, the same identifier leads to x again.
        EXPECT_EQ(Object::findById(id), &y);
    }
    EXPECT_EQ(Object::findById(id), &x);
    // A stale identifier never names a later object, even one that reuses its slot.
    destroyImmediate(x);
    std::vector<SceneObject*> later;
    // Fifty new objects give the freed slot a chance to be reused, which is when a stale
    // identifier could be mistaken for a new one.
    for (int i = 0; i < 50; ++i) later.push_back(&a.createObject("later"));
    EXPECT_EQ(Object::findById(id), nullptr);
    for (SceneObject* o : later) EXPECT_NE(o->instanceId(), id);
}

}  // namespace hook_safety
