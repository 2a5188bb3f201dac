// Lifecycle promises at their edges: components that never start or never wake, hooks that change
// activation while it is under way, the order of a destruction, and the scene left active after
// an unload.
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Set by the fixture for the length of one test; the hooks below write through it without a null
// check.
std::vector<std::string>* g_log = nullptr;

struct Hooks : Component {
    std::string label = "R";
    // Runs inside awake, so it has to be assigned before the component wakes: while its object is
    // inactive, or while a load is still building the scene.
    std::function<void(Hooks&)> onAwake;  // extra work done in awake
    void awake() override {
        g_log->push_back(label + ".awake");
        // The entry is already in the log at this point, so whatever the callback triggers is
        // recorded after this component's own awake.
        if (onAwake) onAwake(*this);
    }
    void onEnable() override { g_log->push_back(label + ".onEnable"); }
    void start() override { g_log->push_back(label + ".start"); }
    void update() override { g_log->push_back(label + ".update"); }
    void onDisable() override { g_log->push_back(label + ".onDisable"); }
    void onDestroy() override { g_log->push_back(label + ".onDestroy"); }
};

// Builds its scene with a function.
struct BuiltScene : SceneSource {
    std::string name;
    std::function<void(Scene&)> build;
    BuiltScene(std::string n, std::function<void(Scene&)> b) : name(std::move(n)), build(std::move(b)) {}
    std::string sceneName() const override { return name; }
    std::string scenePath() const override { return name; }
    int buildIndex() const override { return -1; }
    // Builds everything in one call. The function may capture locals of a test by reference, so
    // the test has to run the frames that complete the load before those locals go out of scope.
    float buildStep(Scene& into) override {
        build(into);
        return 1.0f;
    }
};

class LifecycleOrderTest : public RuntimeTest {
protected:
    LifecycleOrderTest() { g_log = &log; }
    ~LifecycleOrderTest() override {
        // Destroying the runtime can still call hooks that write to log. The log member is gone
        // before the base class releases rt, so rt is released here, while the list still exists.
        rt.reset();
        g_log = nullptr;
    }
    // Returns a component that carries its label from its first hook on. Switching the object off
    // and on again also reaches components that are already awake: adding "b" to an object that
    // holds an enabled "a" records a.onDisable and a.onEnable, so tests that compare the whole log
    // clear it afterwards.
    Hooks& hooks(SceneObject& o, const std::string& label) {
        // Added to an inactive object, so nothing runs before the label is set.
        const bool was = o.activeSelf();
        o.setActive(false);
        auto& h = o.addComponent<Hooks>();
        h.label = label;
        // Restores the earlier state and doesn't force the object on. If it was active, awake and
        // onEnable normally run here, before the caller gets the reference; if it was inactive,
        // the component stays asleep and the caller can still set onAwake.
        o.setActive(was);
        return h;
    }
    int count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
    std::vector<std::string> log;
};

TEST_F(LifecycleOrderTest, AComponentDisabledBeforeItsFirstFrameNeverStartsUntilEnabled) {
    struct Case {
        const char* what;
        std::function<void(Hooks&)> disable, enable;
    };
    // Two ways to switch a component off, each paired with the call that undoes it. Both have to
    // hold back start and update in the same way.
    const Case cases[] = {
        {"component disabled", [](Hooks& h) { h.setEnabled(false); }, [](Hooks& h) { h.setEnabled(true); }},
        {"object deactivated", [](Hooks& h) { h.sceneObject().setActive(false); },
         [](Hooks& h) { h.sceneObject().setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Hooks& h = hooks(createObject(c.what), "R");
        // Proves that the component really was enabled before it is switched off, otherwise the
        // zero counts below would say nothing about a disabled component.
        ASSERT_EQ(count("R.onEnable"), 1);
        c.disable(h);
        frames(3);
        EXPECT_EQ(count("R.start"), 0);
        EXPECT_EQ(count("R.update"), 0);
        EXPECT_FALSE(h.hasStarted());

        c.enable(h);
        frames(2);
        EXPECT_EQ(count("R.start"), 1);
        // The first frame after enabling runs start and then update, the second runs update again,
        // which gives one start and two updates.
        EXPECT_EQ(count("R.update"), 2);
        // Removes this case's component, which would otherwise go on writing "R.update" into the
        // counts of the next case.
        destroyImmediate(h.sceneObject());
    }
}

TEST_F(LifecycleOrderTest, ChildrenMadeInAwakeDuringALoadAreEnabledOnce) {
    rt->loadScene(std::make_unique<BuiltScene>("Level",
                                               [this](Scene& s) {
                                                   SceneObject& parent = s.createObject("parent");
                                                   // The callback is assigned after hooks has returned
                                                   // and still takes effect, because a scene under
                                                   // construction does not wake its components yet. The
                                                   // child is then created from inside the parent's
                                                   // awake, in the middle of the load's activation.
                                                   hooks(parent, "parent").onAwake = [this](Hooks& p) {
                                                       SceneObject& child = createObject("child");
                                                       child.transform().setParent(&p.transform());
                                                       hooks(child, "child");
                                                   };
                                               }),
                  LoadSceneMode::Additive);
    frames(1);
    EXPECT_EQ(count("parent.awake"), 1);
    EXPECT_EQ(count("child.awake"), 1);
    EXPECT_EQ(count("child.onEnable"), 1);
    EXPECT_EQ(count("parent.onEnable"), 1);

    // Each later enable is one onEnable.
    SceneObject* parent = rt->find("parent");
    ASSERT_NE(parent, nullptr);
    parent->setActive(false);
    parent->setActive(true);
    // One onEnable comes from the load and one from switching the parent back on. The single
    // onDisable comes from switching the parent off, since nothing else disabled the child.
    EXPECT_EQ(count("child.onEnable"), 2);
    EXPECT_EQ(count("child.onDisable"), 1);
    frames(1);
    EXPECT_EQ(count("child.start"), 1);
}

TEST_F(LifecycleOrderTest, AComponentThatNeverWokeGetsNoOnDestroy) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&, Hooks&)> destroy;
    };
    // Covers immediate and deferred destruction, destruction of the component alone, and
    // destruction through a parent. In none of them has the component ever been awake, so no hook
    // at all may run.
    const Case cases[] = {
        {"object destroyed at once", [](SceneObject& o, Hooks&) { destroyImmediate(o); }},
        {"object destroyed at the end of the frame", [](SceneObject& o, Hooks&) { destroy(o); }},
        {"component destroyed at once", [](SceneObject&, Hooks& h) { destroyImmediate(&h); }},
        {"child of an inactive parent", [](SceneObject& o, Hooks&) { destroyImmediate(o.parent()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        SceneObject& parent = createObject("parent");
        // A plain reference would dangle once the parent is destroyed, whereas the Ref turns empty
        // and can be tested at the end of the case.
        const Ref<SceneObject> parentRef(&parent);  // one case destroys it
        SceneObject& o = createObject("o");
        o.transform().setParent(&parent.transform());
        // In the last case the object itself stays active and only its parent is off. hooks then
        // restores the object to active, and the inactive parent alone must keep the component
        // asleep.
        if (std::string(c.what) == "child of an inactive parent")
            parent.setActive(false);
        else
            o.setActive(false);
        Hooks& h = hooks(o, "R");
        c.destroy(o, h);
        // Gives the deferred destroy a frame in which to take effect; the immediate cases must
        // stay silent through it too.
        frames(1);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty log.
        EXPECT_TRUE(log.empty()) << log.front();
        // The parent takes the object below it along, so the next case starts without leftovers.
        if (parentRef) destroyImmediate(parentRef.get());
    }
}

TEST_F(LifecycleOrderTest, DestroyingAnObjectDisablesEverythingBeforeDestroyingAnything) {
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "destroyImmediate" : "destroy");
        log.clear();
        SceneObject& o = createObject("o");
        hooks(o, "a");
        hooks(o, "b");
        SceneObject& child = createObject("child");
        child.transform().setParent(&o.transform());
        hooks(child, "c");
        // Clears the entries from setting up, among them the extra a.onDisable and a.onEnable from
        // adding "b" to an active object.
        log.clear();
        if (immediate)
            destroyImmediate(o);
        else {
            // Destruction waits for the end of the frame, so the components still get start and
            // update in the frame below before their last hooks.
            destroy(o);
            log.clear();  // this frame's updates
        }
        frames(1);
        // Keeps the entries that contain ".on", here onDisable and onDestroy, and drops start and
        // update. This way the immediate and the deferred destruction can be compared with the
        // same list.
        std::vector<std::string> hooksOnly;
        for (const std::string& e : log)
            if (e.find(".on") != std::string::npos) hooksOnly.push_back(e);
        EXPECT_EQ(hooksOnly, (std::vector<std::string>{"a.onDisable", "b.onDisable", "c.onDisable", "a.onDestroy",
                                                       "b.onDestroy", "c.onDestroy"}));
    }
}

TEST_F(LifecycleOrderTest, AHookThatDeactivatesItsObjectStopsTheRestFromWaking) {
    auto deactivate = [](Hooks& h) { h.sceneObject().setActive(false); };

    // Activated by a call.
    SceneObject& o = createObject("o");
    o.setActive(false);
    // The object is inactive, so the component is still asleep when onAwake is assigned here.
    hooks(o, "first").onAwake = deactivate;
    hooks(o, "second");
    o.setActive(true);
    // The whole log is compared: the second component doesn't wake, and the first gets no onEnable
    // either, since its object is already inactive when its awake returns.
    EXPECT_EQ(log, std::vector<std::string>{"first.awake"});
    EXPECT_FALSE(o.activeSelf());

    // Activated by a scene load.
    log.clear();
    rt->loadScene(std::make_unique<BuiltScene>("Level",
                                               [&](Scene& s) {
                                                   SceneObject& p = s.createObject("loaded");
                                                   hooks(p, "first").onAwake = deactivate;
                                                   hooks(p, "second");
                                               }),
                  LoadSceneMode::Additive);
    // Frames beyond the load would expose a late awake, start or update of either component.
    frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"first.awake"});
}

TEST_F(LifecycleOrderTest, UnloadingTheActiveSceneActivatesTheFirstRemainingInLoadOrder) {
    struct Case {
        int active, unloaded, expected;  // indices into {Test, A, B}
    };
    // In {1, 1, 0} the active middle scene goes and the first takes over. In {0, 0, 1} the first
    // goes, so the next in order follows. In {2, 2, 0} the last goes and the first is chosen, not
    // the nearest neighbour. In {2, 1, 2} an inactive scene goes and the active one stays.
    const Case cases[] = {{1, 1, 0}, {0, 0, 1}, {2, 2, 0}, {2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("active " + std::to_string(c.active) + " unloaded " + std::to_string(c.unloaded));
        // A copy, so the indices of the case keep their meaning after the runtime has dropped a
        // scene. The entry of the unloaded scene is not used again. Index 0 is whichever scene
        // survived the previous case.
        std::vector<Scene*> all = rt->scenes();
        ASSERT_EQ(all.size(), 1u);
        all.push_back(&rt->createScene("A"));
        all.push_back(&rt->createScene("B"));
        rt->setActiveScene(*all[c.active]);
        rt->unloadScene(*all[c.unloaded]);
        frames(1);
        ASSERT_EQ(rt->scenes().size(), 2u);
        EXPECT_EQ(rt->activeScene(), all[c.expected]);
        // Back to the one scene the next case starts from.
        for (Scene* s : std::vector<Scene*>(rt->scenes()))
            if (s != rt->scenes().front()) rt->unloadScene(*s);
        frames(1);
    }
}

}  // namespace
