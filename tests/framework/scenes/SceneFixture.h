/*
 * The constructor writes the scene files, starts the runtime on them, loads Main and wires the
 * agent and manager together, so a test body begins with one frame already run on the finished
 * setup. From there frames() and untilIdle() advance the engine by a fixed step, which makes
 * results depend on frame counts rather than on the clock.
 */
#pragma once
// A runtime over a small build list (Main, Big with 2000 objects, Extra, Other) with a dispatcher,
// a transition agent on an overlay with its widgets, and a scene manager, all persistent.

#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/core/Dispatcher.h"
#include "framework/scenes/SceneManager.h"
#include "framework/scenes/TransitionAgent.h"
#include "tests/support/TestSupport.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace scenes_test {

// Prefix "Main" with n = 2 gives objects Main1 and Main2 with ids 1 and 2. The comma is written
// before each object except the first, and n = 0 gives an empty list.
inline std::string sceneWithObjects(const std::string& prefix, int n) {
    std::string text = R"({"objects":[)";
    for (int i = 1; i <= n; ++i)
        text += fmt::format(R"({0}{{"id":{1},"name":"{2}{1}"}})", i > 1 ? "," : "", i, prefix);
    return text + "]}";
}

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        assets.write("build.json",
                     R"({"scenes":["scenes/Main","scenes/Big","scenes/Extra","scenes/Other"]})");
        assets.write("scenes/Main.json", sceneWithObjects("Main", 2));
        assets.write("scenes/Big.json", sceneWithObjects("Big", 2000));
        assets.write("scenes/Extra.json", sceneWithObjects("Extra", 1));
        assets.write("scenes/Other.json", sceneWithObjects("Other", 1));
        engine::RuntimeOptions o;
        o.assetsDir = assets.path();
        rt = std::make_unique<engine::Runtime>(o);
        engine::Scenes::load("Main");
        rt->tick(dt);

        rt->createObject("Dispatcher").addComponent<Telvo::Dispatcher>();
        engine::SceneObject& overlay = rt->createObject("Overlay");
        // The overlay stays inactive until the agent's four widget fields are set, so the agent is
        // not active while they are still null.
        overlay.setActive(false);
        agent = &overlay.addComponent<Telvo::TransitionAgent>();
        cover = &child(overlay, "Cover").addComponent<engine::Image>();
        barBG = &child(overlay, "BarBG").addComponent<engine::Image>();
        bar = &child(overlay, "Bar").addComponent<engine::Image>();
        bar->type = engine::ImageType::Filled;
        text = &child(overlay, "Text").addComponent<engine::Text>();
        agent->_transitionImage = cover;
        agent->_loadingBar = bar;
        agent->_loadingBarBG = barBG;
        agent->_progressText = text;
        overlay.setActive(true);

        manager = &rt->createObject("SceneManager").addComponent<Telvo::SceneManager>();
        manager->_transitionAgent = agent;
        rt->tick(dt);
    }

    engine::SceneObject& child(engine::SceneObject& parent, const char* name) {
        engine::SceneObject& o = rt->createObject(name);
        o.transform().setParent(&parent.transform(), false);
        return o;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->tick(dt);
    }
    // Runs frames until the manager is idle again (at most `limit`); returns the frames run.
    int untilIdle(int limit = 600) {
        // Returns 0 when the manager is already idle. A result equal to limit may mean that it is
        // still busy, so check isBusy() to tell. The default of 600 frames is ten seconds of
        // engine time.
        int n = 0;
        while (manager->isBusy() && n < limit) {
            rt->tick(dt);
            ++n;
        }
        return n;
    }

    static constexpr float dt = 1.0f / 60.0f;
    testing_support::TempDir assets;
    // Declared after assets so that it is destroyed first, while the asset folder still exists.
    std::unique_ptr<engine::Runtime> rt;
    // This pointer and those below refer to components on objects the runtime created; the fixture
    // does not delete them.
    Telvo::TransitionAgent* agent = nullptr;
    Telvo::SceneManager* manager = nullptr;
    engine::Image* cover = nullptr;
    engine::Image* bar = nullptr;
    engine::Image* barBG = nullptr;
    engine::Text* text = nullptr;
};

}  // namespace scenes_test
