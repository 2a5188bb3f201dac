/*
 * Loads a small scene from inline JSON and plays the level's menu, start camera, tutorial hint and
 * developer panel against it, with no level behind them. Tests push dispatcher events or touches
 * in, step frames where something takes time, then look objects up by name and check their state.
 * The store, the level progression and the developer panel refer to one DataSO asset, which the
 * tests also write to directly. The fixture's set-up has to finish first, as it ends by announcing
 * a loaded level, the state from which each test starts.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/core/Dispatcher.h"
#include "game/flow/DataSO.h"
#include "game/flow/Events.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StartCam.h"
#include "game/level/ControlPanelController.h"
#include "game/level/UIGameMenuCanvas.h"
#include "game/level/UITutorial.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using testing_support::RuntimeTest;

namespace level_screen_test {

// A level's screen without the level: store, level progression, the start camera with its
// celebration effect, the level menu with its parts, the tutorial hint and the developer panel.
const char* kScene = R"({"objects":[
  {"id":1,"name":"Store","components":[{"type":"Dispatcher","id":2},
    {"type":"Database","id":3,"fields":{"_saveData":[{"$asset":"data/DataSO"}]}}]},
  {"id":4,"name":"Levels","components":[{"type":"LevelManager","id":5,"fields":{"_dataSO":{"$asset":"data/DataSO"}}}]},
  {"id":6,"name":"Main Camera","tag":"MainCamera","components":[{"type":"CameraBrain","id":7,"fields":{"defaultBlend":{"time":3}}}]},
  {"id":8,"name":"StartCam","components":[{"type":"VirtualCamera","id":9,"fields":{"priority":9}},{"type":"StartCam","id":10}]},
  {"id":11,"name":"Celebration","parent":8,"components":[{"type":"ParticleSystem","id":12,"fields":{"playOnAwake":false,"looping":false}}]},
  {"id":20,"name":"Menu","transform":{"type":"RectTransform","fields":{"sizeDelta":[540,960]}},
   "components":[{"type":"UIGameMenuCanvas","id":21,"fields":{"_levelText":{"$ref":31},"_levelFailure":{"$ref":33},
     "_levelSuccess":{"$ref":35},"_retryBtn":{"$ref":37},"_nextBtn":{"$ref":39},"_joystick":{"$ref":40},"_tutorial":{"$ref":41}}}]},
  {"id":30,"name":"Title","parent":20,"transform":{"type":"RectTransform"},"components":[{"type":"Text","id":31}]},
  {"id":32,"name":"Failure","parent":20,"transform":{"type":"RectTransform"},"components":[{"type":"Image","id":33}]},
  {"id":34,"name":"Success","parent":20,"transform":{"type":"RectTransform"},"components":[{"type":"Image","id":35}]},
  {"id":36,"name":"Retry","parent":20,"transform":{"type":"RectTransform"},"components":[{"type":"Button","id":37}]},
  {"id":38,"name":"Next","parent":20,"transform":{"type":"RectTransform"},"components":[{"type":"Button","id":39}]},
  {"id":40,"name":"Joystick","parent":20,"transform":{"type":"RectTransform"}},
  {"id":41,"name":"Tutorial","parent":20,"transform":{"type":"RectTransform","fields":{"sizeDelta":[500,200]}},
   "components":[{"type":"CanvasGroup","id":42},{"type":"UITutorial","id":43,"fields":{"_canvasGroup":{"$ref":42},"_handImage":{"$ref":44}}}]},
  {"id":44,"name":"Hand","parent":41,"transform":{"type":"RectTransform"}},
  {"id":50,"name":"Dev","components":[{"type":"ControlPanelController","id":51,"fields":{"data":{"$asset":"data/DataSO"},
     "levelText":{"$ref":53},"panel":{"$ref":52}}}]},
  {"id":52,"name":"Panel","parent":50,"transform":{"type":"RectTransform"},"components":[{"type":"Text","id":53}]}
]})";

class LevelScreenTest : public RuntimeTest {
protected:
    void SetUp() override {
        // The touch tests depend on this size: with a height of 960 the upper half starts at y =
        // 480.
        engine::Screen::setResolution(540, 960);
        engine::Scenes::loadFromText(kScene, "scenes/Screen");
        // The load completes while frames are stepped, so the menu can't be looked up before this.
        frames(2);
        // The `true` includes inactive objects; without it the search would miss the menu, which
        // is inactive by now.
        menu = engine::findObjectOfType<UIGameMenuCanvas>(true);
        ASSERT_NE(menu, nullptr);
        menu->sceneObject().setActive(true);  // registered inactive; no menu manager here
        frames(1);
        send<engine::Object*>(Events::LEVEL_LOADED, nullptr);
    }
    // Inactive objects too.
    engine::SceneObject& object(const char* name) {
        // The first match wins, so names in the scene must stay unique.
        for (engine::Transform* t : rt->findObjectsOfType<engine::Transform>(true))
            if (t->sceneObject().name() == name) return t->sceneObject();
        // Throwing makes a misspelt name fail the test with that name in the message, where a null
        // reference would crash the run.
        throw std::runtime_error(std::string("no object ") + name);
    }
    // Reads the object's own flag only: a child still counts as active under an inactive parent.
    bool active(const char* name) { return object(name).activeSelf(); }
    DataSO& data() { return *static_cast<DataSO*>(engine::AssetDatabase::current().load("data/DataSO")); }
    template <class P>
    void send(const char* name, P payload) {
        // The payload type is part of the event type. Callers therefore spell out
        // `engine::Object*`, since a bare nullptr would deduce `std::nullptr_t` and build a
        // different event.
        Telvo::Event<P> e(name, payload);
        // Listeners run inside this call, which is why tests can check results without stepping a
        // frame.
        Telvo::Dispatcher::instance()->dispatch(nullptr, e);
    }
    UIGameMenuCanvas* menu = nullptr;
};

TEST_F(LevelScreenTest, TheTitleShowsTheSavedLevelAndNoBannerOrButton) {
    data().level = 7;
    // Puts the failure view up first, so that the checks below prove the event hides it. The event
    // is also needed again because set-up sent its own before the level became 7.
    menu->showFailure();
    send<engine::Object*>(Events::LEVEL_LOADED, nullptr);
    EXPECT_EQ(object("Title").getComponent<engine::Text>()->text(), "Level 7");
    for (const char* hidden : {"Failure", "Success", "Retry", "Next"}) EXPECT_FALSE(active(hidden)) << hidden;
}

TEST_F(LevelScreenTest, SuccessShowsTheFinishViewAtOnceAndTheBannerAfterTheBlend) {
    send<engine::Object*>(Events::LEVEL_COMPLETED, nullptr);
    // The scene gives this camera priority 9, so 13 shows that the event raised it.
    EXPECT_EQ(engine::findObjectOfType<StartCam>()->virtualCamera()->priority(), 13);
    EXPECT_FALSE(active("Joystick"));
    EXPECT_FALSE(active("Tutorial"));
    frames(170);  // 2.8 s: still blending
    EXPECT_FALSE(active("Success"));
    EXPECT_FALSE(active("Next"));
    // 190 frames in all, about 3.17 s, just past the 3 s blend set on the CameraBrain.
    frames(20);
    EXPECT_TRUE(active("Success"));
    EXPECT_TRUE(active("Next"));
    EXPECT_FALSE(active("Retry"));
    // The effect has playOnAwake off, so it plays only if something started it.
    EXPECT_TRUE(object("Celebration").getComponent<engine::ParticleSystem>()->isPlaying());
}

TEST_F(LevelScreenTest, FailureSwitchesEverythingAtOnce) {
    send<engine::Object*>(Events::LEVEL_FAILED, nullptr);
    EXPECT_TRUE(active("Failure"));
    EXPECT_TRUE(active("Retry"));
    EXPECT_FALSE(active("Next"));
    EXPECT_FALSE(active("Joystick"));
}

TEST_F(LevelScreenTest, TheHintFadesOnTheFirstTouchAndThenStaysStill) {
    auto* hint = engine::findObjectOfType<UITutorial>();
    auto& hand = object("Hand").transform();
    const float x0 = hand.localPosition().x;
    // Half a second; the check needs the swing not to be passing x0 again at that moment.
    frames(30);
    EXPECT_NE(hand.localPosition().x, x0);  // swinging
    engine::Input::pushTouch(0, engine::TouchPhase::Began, {270, 300});
    frames(1);
    EXPECT_TRUE(hint->touched());
    engine::Input::pushTouch(0, engine::TouchPhase::Ended, {270, 300});
    frames(10);
    engine::Input::pushTouch(0, engine::TouchPhase::Began, {270, 300});  // during the fade: nothing more
    // 41 frames, about 0.7 s, since the first touch: the fade must be over by then, and the second
    // touch must not have restarted it.
    frames(30);
    EXPECT_FALSE(hint->isAvailable());
    EXPECT_FLOAT_EQ(object("Tutorial").getComponent<engine::CanvasGroup>()->alpha, 0.0f);
    const float stopped = hand.localPosition().x;
    frames(60);
    EXPECT_FLOAT_EQ(hand.localPosition().x, stopped);
}

TEST_F(LevelScreenTest, ThreeFingersOnTheUpperHalfForSixtyFramesTogglesThePanel) {
    struct Case {
        const char* name;
        std::vector<engine::Vector2> fingers;
        int frames;
        bool opens;
    };
    // The 59 and 60 frame cases pin the threshold; the 90 frame ones show that a longer hold
    // doesn't make up for a wrong finger count or position.
    const Case cases[] = {
        {"three up high, 60 frames", {{100, 700}, {270, 800}, {400, 650}}, 60, true},
        {"three up high, 59 frames", {{100, 700}, {270, 800}, {400, 650}}, 59, false},
        {"one in the lower half", {{100, 700}, {270, 300}, {400, 650}}, 90, false},
        {"four fingers", {{100, 700}, {270, 800}, {400, 650}, {300, 900}}, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gesture toggles, so each case must start from a closed panel, whatever the one
        // before left.
        object("Panel").setActive(false);
        for (size_t i = 0; i < c.fingers.size(); ++i)
            engine::Input::pushTouch(static_cast<int>(i) + 1, engine::TouchPhase::Began, c.fingers[i]);
        frames(c.frames);
        for (size_t i = 0; i < c.fingers.size(); ++i)
            engine::Input::pushTouch(static_cast<int>(i) + 1, engine::TouchPhase::Ended, c.fingers[i]);
        // Lets the lifted fingers register before the next case. In the 59 frame case the lift
        // arrives in the sixtieth frame, which must not count as held.
        frames(2);
        EXPECT_EQ(active("Panel"), c.opens);
    }
}

TEST_F(LevelScreenTest, RaisingTheLevelShowsItOnThePanelAndTheHudAndSavesIt) {
    data().level = 3;
    // 3 + 5 = 8, expected below in the panel, the title and the save file.
    engine::findObjectOfType<ControlPanelController>()->increaseLevel(5);
    EXPECT_EQ(object("Panel").getComponent<engine::Text>()->text(), "Level: 8");
    EXPECT_EQ(object("Title").getComponent<engine::Text>()->text(), "Level 8");  // the HUD at once
    // No frame is stepped after the raise, so the save must be written within the call. The comma
    // in the search text keeps a level such as 80 from matching.
    EXPECT_NE(testing_support::readFile(dataDir.path() / "savedata" / "DataSO_0.sdata").find("\"level\":8,"),
              std::string::npos);
}

}  // namespace level_screen_test
