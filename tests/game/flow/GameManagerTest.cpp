/*
 * Plays the opening of a level from a small scene text and checks the hand-over from the start
 * camera to the game. Loading stops after the awake step, so a test can attach its counters or
 * change the time scale before the start steps run. From there it advances frame by frame, about
 * sixty to the second, and compares camera priorities with the events received. The camera drop
 * and the start of the game are checked separately, as they follow different clocks.
 */
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/core/Dispatcher.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/flow/StartCam.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::RuntimeTest;

namespace game_manager_test {

// The play camera's 11 lies between the start camera's authored 9 and its raised 13, so raising
// and dropping that one priority decides which view wins.
const char* kLevel = R"({"objects":[
  {"id":1,"name":"Dispatcher","components":[{"type":"Dispatcher","id":2}]},
  {"id":3,"name":"Main Camera","tag":"MainCamera","components":[{"type":"Camera","id":4},{"type":"CameraBrain","id":5}]},
  {"id":6,"name":"StartCam","position":[0,30,30],"rotation":[62,180,0],"components":[{"type":"VirtualCamera","id":7,"fields":{"priority":9,"fieldOfView":48}},{"type":"StartCam","id":8}]},
  {"id":9,"name":"PlayCam","components":[{"type":"VirtualCamera","id":10,"fields":{"priority":11}}]},
  {"id":11,"name":"GameManager","components":[{"type":"GameManager","id":12}]}
]})";

// Counts the broadcasts of one event name and remembers the payloads.
template <class P = engine::Object*>
struct Counter {
    // Needs a loaded scene, since the dispatcher comes from it. The handler keeps this object's
    // address, so a counter must stay in place while events are being sent.
    explicit Counter(const char* name) {
        Telvo::Dispatcher::instance()->add(
            name, Telvo::EventHandler<P>(this, [this](engine::Object*, Telvo::Event<P>& e) { payloads.push_back(e.data()); }));
    }
    std::vector<P> payloads;
};

// Awake and start are kept on separate frames: load() ends after the first, and the test's next
// frame runs the start steps.
class GameManagerTest : public RuntimeTest {
protected:
    void load() {
        engine::Scenes::loadFromText(kLevel, "scenes/Level");
        frames(1);  // loaded and awoken
    }
    engine::VirtualCamera& startVcam() { return *engine::findObjectOfType<StartCam>()->virtualCamera(); }
};

TEST_F(GameManagerTest, StartSequenceRaisesDropsAndStartsTheGameOnce) {
    load();
    Counter<> starts(Events::START_GAME), loaded(Events::LEVEL_LOADED);
    Counter<> checks(Events::CHECK_LEVEL_COPMLETE);
    frames(1);  // start steps
    GameManager* gm = GameManager::instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->startCam(), nullptr);
    // 13 beats the play camera's 11, so the start view is shown first.
    EXPECT_EQ(startVcam().priority(), 13);
    EXPECT_FLOAT_EQ(StartCam::mainBrain()->defaultBlend.time, 3.0f);
    frames(55);  // 56 frames in: before one second
    EXPECT_EQ(startVcam().priority(), 13);
    // 66 frames in, about 1.1 seconds: the priority has dropped, but the game hasn't started yet.
    frames(10);
    EXPECT_EQ(startVcam().priority(), 9);
    EXPECT_TRUE(checks.payloads.empty());
    // 196 frames in all, roughly 3.3 seconds, which passes the three-second mark.
    frames(130);  // past three seconds
    ASSERT_EQ(starts.payloads.size(), 1u);
    EXPECT_EQ(starts.payloads[0], gm->startCam());
    ASSERT_EQ(checks.payloads.size(), 1u);
    EXPECT_EQ(checks.payloads[0], static_cast<engine::Object*>(gm));
    EXPECT_EQ(loaded.payloads.size(), 1u);
    // Five more seconds would reveal a sequence that repeats itself.
    frames(300);
    EXPECT_EQ(checks.payloads.size(), 1u);
    EXPECT_EQ(gm->gamesStarted(), 1);
}

TEST_F(GameManagerTest, TheMainCameraShowsTheStartViewBeforeTheBrainsFirstStep) {
    load();  // awoken, not started: the frame the scene loads on is drawn from here
    const engine::SceneObject* main = engine::Runtime::current().findWithTag("MainCamera");
    ASSERT_NE(main, nullptr);
    const engine::Transform& view = startVcam().transform();
    EXPECT_LT(engine::math::distance(main->transform().position(), view.position()), 1e-4f);
    EXPECT_LT(engine::math::angle(main->transform().rotation(), view.rotation()), 0.01f);
    // The main camera's entry in the scene gives no field of view; 48 is the start camera's value,
    // so the lens is taken over along with the pose.
    EXPECT_FLOAT_EQ(main->getComponent<engine::Camera>()->fieldOfView, 48.0f);
}

TEST_F(GameManagerTest, PausedGameDropsThePriorityInRealTimeButWaitsToStart) {
    load();
    Counter<> checks(Events::CHECK_LEVEL_COPMLETE);
    // Set before the start steps, so no game time passes during the whole wait.
    engine::Time::setTimeScale(0.0f);
    frames(1);
    frames(300);  // five real seconds, no game time
    EXPECT_EQ(startVcam().priority(), 9);
    EXPECT_TRUE(checks.payloads.empty());
    engine::Time::setTimeScale(1.0f);
    // About 3.3 seconds of game time, enough for the delayed start that the pause held back.
    frames(200);
    EXPECT_EQ(checks.payloads.size(), 1u);
}

TEST_F(GameManagerTest, DisabledControllerIgnoresStartGameAndReEnablingKeepsOneHandler) {
    load();
    frames(1);
    GameManager* gm = GameManager::instance();
    gm->setEnabled(false);
    // An empty payload is enough to start the game, as the last check shows.
    Telvo::Event<engine::Object*> start(Events::START_GAME, nullptr);
    Telvo::Dispatcher::instance()->dispatch(nullptr, start);
    EXPECT_EQ(gm->gamesStarted(), 0);
    gm->setEnabled(true);
    // Switching off and on again would leave two handlers if enabling added one without disabling
    // removing it, and the single dispatch would then count two games.
    gm->setEnabled(false);
    gm->setEnabled(true);
    Telvo::Dispatcher::instance()->dispatch(nullptr, start);
    EXPECT_EQ(gm->gamesStarted(), 1);
}

}  // namespace game_manager_test
