/*
 * Checks when the start-up component runs its hooks and what it does on focus changes, quit and
 * scene loads. RecordingInitializer writes the name of a hook into a list owned by the fixture,
 * which it reaches through the global g_calls. Adding a component runs its creation step at once,
 * while the start step waits for the next frame, and the tests use that gap to tell the two apart.
 */
#include "engine/assets/Scenes.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Analytics.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/Dispatcher.h"
#include "game/flow/ApplicationInitializer.h"
#include "game/flow/ApplicationManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Telvo::Dispatcher;
using Telvo::Event;
using Telvo::EventHandler;
using testing_support::RuntimeTest;

namespace initializer_test {

// Set for the lifetime of a fixture and null otherwise. The hooks use it unchecked, so none may
// run outside that time.
std::vector<std::string>* g_calls = nullptr;

// The overrides only record and do not call the base versions, so a test sees the order of the
// hooks without their effects.
struct RecordingInitializer : ApplicationInitializer {
    void setLanguage() override { g_calls->push_back("setLanguage"); }
    void setConfigData() override { g_calls->push_back("setConfigData"); }
    void updateGameData() override { g_calls->push_back("updateGameData"); }
    void setDatabaseOperations() override { g_calls->push_back("setDatabaseOperations"); }
};

// Changes the frame rate in its own creation step, after the initializer's.
struct FrameRateMeddler : engine::Component {
    void awake() override { engine::Application::setTargetFrameRate(30); }
};
ENGINE_TYPE(FrameRateMeddler, engine::Component)

struct SceneWatcher : engine::Component {
    std::vector<std::string> seen;
    void onScene(engine::Object* sender, Event<engine::Scene*>& e) {
        // Sender type and scene name go into one string, such as "RecordingInitializer:Second", so
        // a single comparison covers both.
        seen.push_back(std::string(sender ? sender->typeName() : "null") + ":" + e.data()->name());
    }
};

class ApplicationInitializerTest : public RuntimeTest {
protected:
    ApplicationInitializerTest() { g_calls = &calls; }
    ~ApplicationInitializerTest() override {
        // Shutting down can still call the save hook, so the runtime has to go while g_calls and
        // the list are alive. Left to the base class, it would be destroyed after calls.
        rt.reset();
        g_calls = nullptr;
    }
    RecordingInitializer& makeInitializer() {
        return scene().createObject("Initializer").addComponent<RecordingInitializer>();
    }
    std::vector<std::string> calls;
};

TEST_F(ApplicationInitializerTest, CreationStepRegistersInitialisesAnalyticsAndSetsTheFrameRate) {
    auto& init = makeInitializer();
    EXPECT_EQ(ApplicationInitializer::instance(), &init);
    EXPECT_TRUE(init.sceneObject().isPersistent());
    EXPECT_TRUE(engine::Analytics::isInitialized());
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(engine::Analytics::events().empty());
    EXPECT_EQ(engine::Analytics::events().front().name, "initialize");
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_TRUE(calls.empty());  // the hooks wait for the start step
}

TEST_F(ApplicationInitializerTest, StartStepTurnsVSyncOffRestoresSixtyAndRunsTheHooksInOrder) {
    auto& init = makeInitializer();
    // Its creation step has already run when this line ends, so 30 is in force before the start
    // step of the initializer.
    scene().createObject("Meddler").addComponent<FrameRateMeddler>();
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    frames(1);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"setLanguage", "setConfigData", "updateGameData",
                                               "setDatabaseOperations"}));
    (void)init;
}

TEST_F(ApplicationInitializerTest, FocusGainRefreshesGameDataAndQuitRunsTheSaveHook) {
    makeInitializer();
    frames(1);
    // Drops the hooks recorded by the start step, so that what follows belongs to focus and quit
    // alone.
    calls.clear();
    rt->setFocus(false);
    rt->setPaused(true);
    EXPECT_TRUE(calls.empty());
    // Two gains with a loss between them give two updates; losing focus and pausing add none.
    rt->setFocus(true);
    rt->setFocus(false);
    rt->setFocus(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"updateGameData", "updateGameData"}));
    calls.clear();
    rt->quit();
    EXPECT_EQ(calls, (std::vector<std::string>{"setDatabaseOperations"}));
    EXPECT_EQ(ApplicationInitializer::instance(), nullptr);
}

TEST_F(ApplicationInitializerTest, EverySceneLoadIsBroadcastOnceWithTheInitializerAsSender) {
    auto& dispatcher = scene().createObject("Dispatcher").addComponent<Dispatcher>();
    makeInitializer();
    // Placed in the persistent scene so that loading Second does not remove the watcher.
    auto& watcher = rt->persistentScene().createObject("Watcher").addComponent<SceneWatcher>();
    dispatcher.add("SceneLoaded", watcher.sceneObject(),
                   EventHandler<engine::Scene*>(&watcher, &SceneWatcher::onScene));
    frames(1);
    engine::Scenes::loadFromText(R"({"objects": []})", "scenes/Second");
    frames(1);
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"RecordingInitializer:Second"}));
    engine::Scenes::loadFromText(R"({"objects": []})", "scenes/Third", engine::LoadSceneMode::Additive);
    frames(1);
    // Second still appears once, so the additive load announces only the new scene.
    EXPECT_EQ(watcher.seen,
              (std::vector<std::string>{"RecordingInitializer:Second", "RecordingInitializer:Third"}));
}

TEST_F(ApplicationInitializerTest, SceneLoadsWithoutADispatcherSendNothing) {
    makeInitializer();
    engine::LogCapture log;
    engine::Scenes::loadFromText(R"({"objects": []})", "scenes/Second");
    frames(2);
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty());
}

TEST_F(ApplicationInitializerTest, SurplusCopyDoesNotInitialiseAgain) {
    makeInitializer();
    engine::LogCapture log;
    auto& second = scene().createObject("Second");
    second.addComponent<RecordingInitializer>();
    // The whole object of the surplus copy is destroyed, and the single analytics event shows that
    // its creation step stopped before initialising.
    EXPECT_TRUE(second.isDestroyed());
    EXPECT_EQ(engine::Analytics::events().size(), 1u);
    EXPECT_EQ(log.countContaining("already initialized"), 0);
}

TEST_F(ApplicationInitializerTest, ApplicationManagerSetsSixtyWhenItStarts) {
    scene().createObject("App").addComponent<ApplicationManager>();
    // Set after the component was created, so the 60 below can only come from its start step.
    engine::Application::setTargetFrameRate(25);
    frames(1);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
}

}  // namespace initializer_test
