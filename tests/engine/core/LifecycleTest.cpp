/*
 * Drives a runtime frame by frame and compares the exact list of hook calls that components and
 * modules make. Hooks append to one shared list through a global pointer, which the fixture points
 * at its own vector before a test body runs. A typical test builds objects, clears the list to
 * drop the calls made during setup, runs frames and then checks what was added. Other tests check
 * the state around those calls: references, lookups, the hook mask and the log.
 */
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Hooks write through this pointer without a null check, so a Recorder or PhaseModule may only run
// while a LifecycleTest fixture is alive.
std::vector<std::string>* g_calls = nullptr;

// The label is read when a hook runs. addComponent on an active object calls awake and onEnable
// before it returns, so a label assigned to its result shows up only in later entries.
struct Recorder : Component {
    std::string label = "R";
    void awake() override { g_calls->push_back(label + ".awake"); }
    void onEnable() override { g_calls->push_back(label + ".onEnable"); }
    void start() override { g_calls->push_back(label + ".start"); }
    void update() override { g_calls->push_back(label + ".update"); }
    void fixedUpdate() override { g_calls->push_back(label + ".fixedUpdate"); }
    void lateUpdate() override { g_calls->push_back(label + ".lateUpdate"); }
    void onDisable() override { g_calls->push_back(label + ".onDisable"); }
    void onDestroy() override { g_calls->push_back(label + ".onDestroy"); }
    void onApplicationQuit() override { g_calls->push_back(label + ".quit"); }
    void onApplicationFocus(bool f) override { g_calls->push_back(label + (f ? ".focus" : ".blur")); }
};

struct NoHooks : Component {};

class LifecycleTest : public RuntimeTest {
protected:
    LifecycleTest() {
        g_calls = &calls;
        rt->timeState().fixedDeltaTime = 1.0f;  // no fixed step in a 1/60 s frame unless a test asks
    }
    ~LifecycleTest() override {
        // The runtime has to go first, while the list still exists: components torn down with it
        // may record their last hooks. Leaving this to the base destructor would be too late,
        // because the derived member `calls` is destroyed before the base part.
        rt.reset();
        g_calls = nullptr;
    }
    std::vector<std::string> calls;
};

TEST_F(LifecycleTest, AddedComponentIsAwokenAtOnceAndStartsBeforeItsFirstUpdate) {
    auto& r = createObject("a").addComponent<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"R.awake", "R.onEnable"}));
    calls.clear();
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.start", "R.update", "R.lateUpdate"}));
    EXPECT_TRUE(r.hasStarted());
}

TEST_F(LifecycleTest, HookMaskSkipsTypesWithoutPerFrameHooks) {
    EXPECT_EQ(hookMaskOf<NoHooks>(), 0u);
    // Recorder overrides other hooks too, such as awake and onDisable, but the mask has bits just
    // for the three that run per frame or per step.
    EXPECT_EQ(hookMaskOf<Recorder>(), kHookUpdate | kHookFixedUpdate | kHookLateUpdate);
}

TEST_F(LifecycleTest, FixedUpdateRunsPerFixedStepOfScaledTime) {
    createObject("a").addComponent<Recorder>();
    rt->timeState().fixedDeltaTime = 0.02f;
    frames(1, 0.05f);  // 2 fixed steps, remainder 0.01
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R.fixedUpdate"), 2);
    // With a time scale of zero no scaled time is added, so the 0.01 s left over from the frame
    // above never grows into a step. update does not depend on scaled time and still runs once in
    // each of the three frames.
    Time::setTimeScale(0);
    calls.clear();
    frames(3, 0.05f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R.fixedUpdate"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R.update"), 3);
}

TEST_F(LifecycleTest, ALongFrameRunsAtMostTheFixedStepCapAndDropsTheBacklog) {
    createObject("a").addComponent<Recorder>();
    rt->timeState().fixedDeltaTime = 0.02f;
    ASSERT_EQ(Time::maximumFixedStepsPerFrame(), 5);
    frames(1, 0.3f);  // 15 steps' worth
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R.fixedUpdate"), 5);
    calls.clear();
    // Of the 15 steps due, 5 ran and 10 were dropped. Had they been kept, this frame's own step
    // would make it 11 due, and the cap would show 5 here instead of 1.
    frames(1, 0.02f);  // the backlog is gone: one step, not eleven
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R.fixedUpdate"), 1);
    // Zero is raised to one, so the cap cannot switch fixed steps off.
    Time::setMaximumFixedStepsPerFrame(0);
    EXPECT_EQ(Time::maximumFixedStepsPerFrame(), 1);
}

TEST_F(LifecycleTest, DeactivationDisablesAndReactivationEnablesWithoutSecondAwakeOrStart) {
    auto& o = createObject("a");
    auto& child = createObject("child");
    child.transform().setParent(&o.transform());
    child.addComponent<Recorder>().label = "C";
    frames(1);
    calls.clear();
    // Only the parent is switched off. The child keeps its own active flag but is inactive in the
    // hierarchy, and that is what disables its components.
    o.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    frames(1);
    o.setActive(true);
    frames(1);
    // The frame run while the parent was inactive adds nothing between onDisable and onEnable.
    // After reactivation the component goes straight to update, as awake and start were used up
    // before the list was cleared.
    EXPECT_EQ(calls, (std::vector<std::string>{"C.onDisable", "C.onEnable", "C.update", "C.lateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsAwokenOnlyWhenFirstActivated) {
    auto& o = createObject("a");
    o.setActive(false);
    // On an inactive object awake is held back, and running frames does not release it.
    // setActive(true) then calls awake and onEnable itself, with no frame needed.
    o.addComponent<Recorder>();
    frames(2);
    EXPECT_TRUE(calls.empty());
    o.setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.awake", "R.onEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndDestroyImmediateAtOnce) {
    auto& a = createObject("a");
    a.addComponent<Recorder>().label = "A";
    auto& b = createObject("b");
    b.addComponent<Recorder>().label = "B";
    Ref<SceneObject> ra(a), rb(b);
    frames(1);
    calls.clear();
    // The two ways of destroying are mixed on purpose: B's closing hooks must appear before
    // destroyImmediate returns, while A still gets a full update and lateUpdate in the coming
    // frame before its own.
    destroy(a);
    EXPECT_TRUE(ra);  // still there until the end of the frame
    destroyImmediate(b);
    EXPECT_FALSE(rb);
    EXPECT_EQ(calls, (std::vector<std::string>{"B.onDisable", "B.onDestroy"}));
    calls.clear();
    frames(1);
    EXPECT_FALSE(ra);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.update", "A.lateUpdate", "A.onDisable", "A.onDestroy"}));
}

TEST_F(LifecycleTest, DestroyWithDelayUsesScaledTime) {
    auto& a = createObject("a");
    Ref<SceneObject> ra(a);
    destroy(a, 0.5f);
    // The delay equals 30 frames of 1/60 s. After 29 frames about 0.483 s have passed and after 31
    // about 0.517 s, so the checks stay a frame clear of the boundary, where float rounding could
    // decide.
    frames(29, 1.0f / 60);
    EXPECT_TRUE(ra);
    frames(2, 1.0f / 60);
    EXPECT_FALSE(ra);
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAndComponentRefsEmpty) {
    auto& p = createObject("p");
    auto& c = createObject("c");
    c.transform().setParent(&p.transform());
    Ref<Recorder> rc(c.addComponent<Recorder>());
    destroyImmediate(p);
    EXPECT_FALSE(rc);
    EXPECT_EQ(Object::findById(c.instanceId()), nullptr);
}

TEST_F(LifecycleTest, DestroyedComponentLeavesObjectAndItsOtherComponents) {
    auto& o = createObject("o");
    auto& r1 = o.addComponent<Recorder>();
    r1.label = "1";
    auto& r2 = o.addComponent<Recorder>();
    r2.label = "2";
    destroyImmediate(r1);
    EXPECT_EQ(o.getComponents<Recorder>().size(), 1u);
    // Both components have the same type, so the address is compared to prove that the right one
    // survived.
    EXPECT_EQ(o.getComponent<Recorder>(), &r2);
}

TEST_F(LifecycleTest, QuitAndFocusReachComponents) {
    createObject("o").addComponent<Recorder>();
    // Drops the awake and onEnable entries, so that the blur entry is the first in the list.
    calls.clear();
    rt->setFocus(false);
    rt->setFocus(true);
    Application::quit();
    frames(1);
    EXPECT_TRUE(rt->hasQuit());
    EXPECT_EQ(calls.front(), "R.blur");
    EXPECT_EQ(calls[1], "R.focus");
    EXPECT_EQ(calls.back(), "R.quit");
    calls.clear();
    // Once the application has quit, a further frame calls no hooks at all.
    frames(1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LifecycleTest, LookupsFindActiveComponentsByTypeAndTag) {
    auto& a = createObject("a");
    a.setTag("Player");
    auto& r = a.addComponent<Recorder>();
    auto& b = createObject("b");
    b.addComponent<Recorder>();
    b.setActive(false);
    EXPECT_EQ(findObjectOfType<Recorder>(), &r);
    EXPECT_EQ(findObjectsOfType<Recorder>().size(), 1u);
    // Inactive objects are left out by default; passing true brings b's component back into the
    // count.
    EXPECT_EQ(findObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(rt->findWithTag("Player"), &a);
    EXPECT_EQ(rt->find("b"), nullptr);
    auto& child = createObject("child");
    child.transform().setParent(&a.transform());
    auto& cr = child.addComponent<Recorder>();
    // The searches through children and parents begin at the object itself. That is why a finds
    // its own component before the child's, and why the child finds a's only once its own has been
    // destroyed.
    EXPECT_EQ(a.getComponentInChildren<Recorder>(), &r);
    EXPECT_EQ(a.getComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(child.getComponentInParent<Recorder>(), &cr);
    destroyImmediate(cr);
    EXPECT_EQ(child.getComponentInParent<Recorder>(), &r);
}

// An inactive branch is passed over, and the search goes on with the branches after it.
TEST_F(LifecycleTest, ComponentInChildrenSkipsInactiveBranchesOnly) {
    struct Marker : Component {};
    auto& root = createObject("root");
    auto& off = createObject("off");
    off.transform().setParent(&root.transform());
    off.setActive(false);
    auto& hidden = createObject("hidden");
    hidden.transform().setParent(&off.transform());
    auto& hiddenMarker = hidden.addComponent<Marker>();
    auto& on = createObject("on");
    on.transform().setParent(&root.transform());
    auto& shown = on.addComponent<Marker>();
    EXPECT_EQ(root.getComponentInChildren<Marker>(), &shown);
    // With inactive objects included, the hidden marker wins because its branch was attached to
    // the root before the other one. The hidden object's own flag was never cleared; it is skipped
    // above only because its parent is off.
    EXPECT_EQ(root.getComponentInChildren<Marker>(true), &hiddenMarker);
    on.setActive(false);
    EXPECT_EQ(root.getComponentInChildren<Marker>(), nullptr);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void update() override {
            // Without this flag each update would add another Recorder, and the second frame's
            // list would hold a new awake and onEnable as well.
            if (!done) {
                done = true;
                sceneObject().addComponent<Recorder>().label = "S";
            }
        }
    };
    createObject("o").addComponent<Spawner>();
    frames(1);
    // Awoken and enabled at once (before its label is set); no per-frame call before its start.
    EXPECT_EQ(calls, (std::vector<std::string>{"R.awake", "R.onEnable"}));
    calls.clear();
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"S.start", "S.update", "S.lateUpdate"}));
}

TEST_F(LifecycleTest, ExceptionInHookIsLoggedAndFrameGoesOn) {
    struct Thrower : Component {
        void start() override { throw std::runtime_error("[Thrower::start] boom"); }
    };
    LogCapture log;
    createObject("o").addComponent<Thrower>();
    // Created after the throwing component, so its update shows that the exception stopped neither
    // the remaining objects nor the later phases of the frame.
    createObject("p").addComponent<Recorder>();
    frames(1);
    EXPECT_EQ(log.count("[Thrower::start] boom"), 1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "R.update"), calls.end());
}

}  // namespace

namespace {

// Writes to the same list as the components, so a single comparison shows how module callbacks and
// component hooks interleave.
struct PhaseModule : engine::RuntimeModule {
    void onInput() override { g_calls->push_back("M.input"); }
    void onFixedStep() override { g_calls->push_back("M.fixedStep"); }
    void onAfterRoutines() override { g_calls->push_back("M.afterRoutines"); }
    void onLateUpdate() override { g_calls->push_back("M.lateUpdate"); }
    void onRender() override { g_calls->push_back("M.render"); }
    void onEndOfFrame() override { g_calls->push_back("M.endOfFrame"); }
};

struct RoutineRecorder : Recorder {
    // Records one entry on each side of a frame: the first wait resumes between update and
    // lateUpdate, the second after rendering. The loop never ends by itself.
    Routine waits() {
        for (;;) {
            co_await nextFrame();
            g_calls->push_back("routine");
            co_await endOfFrame();
            g_calls->push_back("endOfFrameRoutine");
        }
    }
};

TEST_F(LifecycleTest, OneFrameRunsItsStepsInOrder) {
    rt->module<PhaseModule>();
    auto& r = createObject("o").addComponent<RoutineRecorder>();
    // One fixed step is as long as one default frame, so the measured frame contains exactly one
    // fixedUpdate.
    rt->timeState().fixedDeltaTime = 1.0f / 60;
    // Gets start out of the way, so the measured frame holds only the steps that repeat.
    frames(1);
    // Runs at once as far as its first nextFrame wait and records nothing yet; both of its entries
    // fall in the measured frame.
    r.startRoutine(r.waits());
    calls.clear();
    frames(1);
    const std::vector<std::string> expected{"M.input",  "R.fixedUpdate",     "M.fixedStep",  "R.update",
                                            "routine",  "M.afterRoutines",   "R.lateUpdate", "M.lateUpdate",
                                            "M.render", "endOfFrameRoutine", "M.endOfFrame"};
    EXPECT_EQ(calls, expected);
}

TEST_F(LifecycleTest, LoadedSceneAwakesEveryObjectBeforeAnyStart) {
    struct Source : SceneSource {
        std::string sceneName() const override { return "Built"; }
        std::string scenePath() const override { return "Built"; }
        int buildIndex() const override { return 3; }
        // Builds both objects in a single call. The label is set after addComponent, just as in
        // the other tests, yet the awake entries below carry X and Y and not R: while a scene is
        // being built, awake is put off until the building is done.
        float buildStep(Scene& into) override {
            for (const char* label : {"X", "Y"})
                into.createObject(label).addComponent<Recorder>().label = label;
            return 1.0f;
        }
    };
    rt->loadScene(std::make_unique<Source>(), LoadSceneMode::Additive);
    frames(1);
    // Awake and onEnable run in pairs, object by object, in creation order. No start or per-frame
    // hook runs in the frame that loads the scene.
    EXPECT_EQ(calls, (std::vector<std::string>{"X.awake", "X.onEnable", "Y.awake", "Y.onEnable"}));
    calls.clear();
    frames(1);
    // Each phase goes through all the objects before the next begins, so Y has started before X
    // gets its first update.
    EXPECT_EQ(calls, (std::vector<std::string>{"X.start", "Y.start", "X.update", "Y.update", "X.lateUpdate",
                                               "Y.lateUpdate"}));
}

}  // namespace
