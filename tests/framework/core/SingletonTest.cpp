/*
 * Checks two kinds of singleton component: one that lives and dies with its scene, and one whose
 * object persists across loads. Most tests build scene text, load it, let one frame run and then
 * ask for the instance. The order of objects in the text matters, since it decides which copy
 * registers first and whether a lookup comes before a singleton's own creation step. The remaining
 * tests cover quitting, after which lookups return null even though the components may still
 * exist.
 */
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/BaseSingleton.h"
#include "framework/core/SingletonDontDestroy.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testing_support::RuntimeTest;

namespace singleton_test {

struct SceneManagerProbe : Telvo::BaseSingleton<SceneManagerProbe> {
    int value = 0;
    // Exposes the field by name, so that the value written in scene text reaches the component.
    // Tests use that value to tell copies apart.
    static void reflect(engine::TypeBuilder<SceneManagerProbe>& t) {
        t.field("value", &SceneManagerProbe::value);
    }
};
ENGINE_TYPE(SceneManagerProbe, engine::Component)

struct PersistentProbe : Telvo::SingletonDontDestroy<PersistentProbe> {
    int value = 0;
    // Shows whether the surviving copy was enabled again when a duplicate turned up.
    int enables = 0;
    void onEnable() override { ++enables; }
    static void reflect(engine::TypeBuilder<PersistentProbe>& t) {
        t.field("value", &PersistentProbe::value);
    }
};
ENGINE_TYPE(PersistentProbe, engine::Component)

// A plain component that shares an object with a singleton copy.
struct Sidekick : engine::Component {
    // Proves that the rest of an object keeps running after a surplus singleton was removed from
    // it.
    bool started = false;
    void start() override { started = true; }
};
ENGINE_TYPE(Sidekick, engine::Component)

// Asks for both singletons in its creation step, before theirs may have run.
struct EarlyAsker : engine::Component {
    SceneManagerProbe* scoped = nullptr;
    PersistentProbe* persistent = nullptr;
    // Keeps what each lookup returned, so the test can compare it with the instance seen after
    // loading.
    void awake() override {
        scoped = SceneManagerProbe::instance();
        persistent = PersistentProbe::instance();
    }
};
ENGINE_TYPE(EarlyAsker, engine::Component)

// Looks the singletons up while the quit steps run.
struct QuitWatcher : engine::Component {
    // Both flags start as true, so the test passes only if the quit step really ran and found
    // nothing.
    bool sawScoped = true;
    bool sawPersistent = true;
    void onApplicationQuit() override {
        sawScoped = SceneManagerProbe::instance() != nullptr;
        sawPersistent = PersistentProbe::instance() != nullptr;
    }
};

// Builds one object holding the given singleton type and a Sidekick. Name and type are inserted
// without escaping, so they must not contain quotes or backslashes.
std::string objectWith(int id, const std::string& name, const std::string& type, int value) {
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name + "\", \"components\": [{\"type\": \"" +
           type + "\", \"fields\": {\"value\": " + std::to_string(value) + "}}, {\"type\": \"Sidekick\"}]}";
}

class SingletonTest : public RuntimeTest {
protected:
    // The load is finished by running one frame, so creation steps have run by the time the scene
    // is returned. The returned scene is valid only until a later load replaces it.
    engine::Scene& load(const std::string& objects, const std::string& path) {
        auto op = engine::Scenes::loadFromText("{\"objects\": [" + objects + "]}", path);
        frames(1);
        EXPECT_TRUE(op->isDone()) << op->error();
        return *op->scene();
    }
    // Looks at root objects only; the comparison adds 1 for each match.
    static int countNamed(const engine::Scene& s, const std::string& name) {
        int n = 0;
        for (auto* o : s.rootObjects()) n += o->name() == name;
        return n;
    }
};

TEST_F(SingletonTest, InstanceIsEmptyUntilACopyIsLoadedAndThenFindsIt) {
    EXPECT_EQ(SceneManagerProbe::instance(), nullptr);
    EXPECT_EQ(PersistentProbe::instance(), nullptr);
    load(objectWith(1, "Scoped", "SceneManagerProbe", 5) + "," +
             objectWith(3, "Persistent", "PersistentProbe", 6),
         "scenes/Level");
    ASSERT_NE(SceneManagerProbe::instance(), nullptr);
    EXPECT_EQ(SceneManagerProbe::instance()->value, 5);
    ASSERT_NE(PersistentProbe::instance(), nullptr);
    EXPECT_EQ(PersistentProbe::instance()->value, 6);
    // Only the persistent kind marks its object to survive loads; the scoped one stays an ordinary
    // part of its scene.
    EXPECT_TRUE(PersistentProbe::instance()->sceneObject().isPersistent());
    EXPECT_FALSE(SceneManagerProbe::instance()->sceneObject().isPersistent());
}

TEST_F(SingletonTest, SurplusSceneScopedCopyRemovesOnlyItsOwnComponent) {
    engine::Scene& s = load(objectWith(1, "First", "SceneManagerProbe", 1) + "," +
                                objectWith(3, "Second", "SceneManagerProbe", 2),
                            "scenes/Level");
    ASSERT_NE(SceneManagerProbe::instance(), nullptr);
    // The copy listed first wins, so the value is 1 and not 2.
    EXPECT_EQ(SceneManagerProbe::instance()->value, 1);
    engine::SceneObject* second = rt->find("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->scene(), &s);
    // The second object stays in the scene and loses just the duplicate component, which protects
    // whatever else is attached to it.
    EXPECT_EQ(second->getComponent<SceneManagerProbe>(), nullptr);
    ASSERT_NE(second->getComponent<Sidekick>(), nullptr);
    // The extra frame gives the Sidekick time to reach its start step.
    frames(1);
    EXPECT_TRUE(second->getComponent<Sidekick>()->started);
}

TEST_F(SingletonTest, LookupBeforeTheCreationStepRegistersTheCopyWhichThenStays) {
    // The asker is listed first so that its creation step looks the singletons up before theirs
    // have run.
    load("{\"id\": 1, \"name\": \"Asker\", \"components\": [{\"type\": \"EarlyAsker\"}]}," +
             objectWith(2, "Scoped", "SceneManagerProbe", 1) + "," +
             objectWith(4, "Persistent", "PersistentProbe", 2),
         "scenes/Level");
    auto* asker = rt->find("Asker")->getComponent<EarlyAsker>();
    ASSERT_NE(asker->scoped, nullptr);
    ASSERT_NE(asker->persistent, nullptr);
    EXPECT_EQ(SceneManagerProbe::instance(), asker->scoped);
    EXPECT_EQ(PersistentProbe::instance(), asker->persistent);
    // The lookup has already registered this copy. Its own creation step must then recognise
    // itself, or it would treat itself as surplus and be destroyed.
    EXPECT_FALSE(asker->scoped->isDestroyed());
    EXPECT_FALSE(asker->persistent->isDestroyed());
    // Found early or not, the first persistent copy survives the next load.
    EXPECT_TRUE(asker->persistent->sceneObject().isPersistent());
    // Saved separately because the asker is gone after the next load and can no longer be read
    // through its pointer.
    PersistentProbe* persistent = asker->persistent;
    load(objectWith(1, "Other", "SceneManagerProbe", 9), "scenes/Next");  // the asker goes with its scene
    EXPECT_EQ(PersistentProbe::instance(), persistent);
}

TEST_F(SingletonTest, PersistentCopyMetAgainDestroysTheNewcomersWholeObjectAtOnce) {
    const std::string firstScene = objectWith(1, "Persistent", "PersistentProbe", 1);
    load(firstScene, "scenes/First");
    PersistentProbe* original = PersistentProbe::instance();
    ASSERT_NE(original, nullptr);
    original->value = 42;  // state gathered at run time

    // Leaving the first scene and coming back brings a second persistent copy into a run where the
    // original is still alive.
    load(objectWith(1, "Level", "SceneManagerProbe", 0), "scenes/Level");
    engine::Scene& again = load(firstScene, "scenes/First");

    EXPECT_EQ(PersistentProbe::instance(), original);
    // Had the newcomer won, the value would be 1 again from the scene text and the state gathered
    // since would be lost.
    EXPECT_EQ(original->value, 42);
    EXPECT_EQ(original->enables, 1);
    EXPECT_EQ(countNamed(again, "Persistent"), 0);  // the newcomer and its Sidekick are gone
    EXPECT_EQ(countNamed(rt->persistentScene(), "Persistent"), 1);
    EXPECT_EQ(rt->findObjectsOfType<PersistentProbe>().size(), 1u);
    // The one left belongs to the original object, which kept its Sidekick when it became
    // persistent.
    EXPECT_EQ(rt->findObjectsOfType<Sidekick>().size(), 1u);
}

TEST_F(SingletonTest, SceneScopedInstanceFollowsTheLoadedLevel) {
    load(objectWith(1, "Manager", "SceneManagerProbe", 1), "scenes/Level1");
    // The reference turns false once its component is destroyed, so the old copy can be checked
    // without touching a stale pointer.
    engine::Ref<SceneManagerProbe> first(SceneManagerProbe::instance());
    ASSERT_TRUE(first);
    load(objectWith(1, "Manager", "SceneManagerProbe", 2), "scenes/Level2");
    EXPECT_FALSE(first);
    ASSERT_NE(SceneManagerProbe::instance(), nullptr);
    EXPECT_EQ(SceneManagerProbe::instance()->value, 2);
}

TEST_F(SingletonTest, InstanceIsEmptyOnceQuittingBeginsAndAgainInTheNextRun) {
    load(objectWith(1, "Scoped", "SceneManagerProbe", 1) + "," +
             objectWith(3, "Persistent", "PersistentProbe", 2),
         "scenes/Level");
    ASSERT_NE(PersistentProbe::instance(), nullptr);
    // Taken before quitting, because afterwards the lookup no longer gives access to the
    // component.
    engine::Ref<PersistentProbe> persistent(PersistentProbe::instance());

    rt->quit();
    EXPECT_EQ(SceneManagerProbe::instance(), nullptr);
    EXPECT_EQ(PersistentProbe::instance(), nullptr);
    EXPECT_TRUE(persistent);  // still exists, but is no longer handed out

    // A fresh run starts from a clean slate.
    rt.reset();
    engine::RuntimeOptions o;
    o.dataDir = dataDir.path();
    // Built only after the old runtime is gone, so the two never overlap. It reuses the fixture's
    // data directory.
    rt = std::make_unique<engine::Runtime>(o);
    rt->createScene("Again").createObject("P").addComponent<PersistentProbe>();
    // A lookup that works here shows that the quitting state of the earlier run did not carry
    // over.
    EXPECT_NE(PersistentProbe::instance(), nullptr);
}

TEST_F(SingletonTest, QuitStepsRunningEarlierAlreadySeeNoManagers) {
    // The watcher's quit step runs before the singletons' own (it comes first in the scene).
    auto& watcher = scene().createObject("Watcher").addComponent<QuitWatcher>();
    scene().createObject("Scoped").addComponent<SceneManagerProbe>();
    scene().createObject("Persistent").addComponent<PersistentProbe>();
    ASSERT_NE(SceneManagerProbe::instance(), nullptr);
    rt->quit();
    // The singletons' own quit steps had not run yet, so lookups must already be shut off when
    // quitting begins, not when each singleton quits.
    EXPECT_FALSE(watcher.sawScoped);
    EXPECT_FALSE(watcher.sawPersistent);
}

}  // namespace singleton_test
