// Scene transitions.
//
// A SceneManager replaces the current scene behind a transition: the TransitionAgent on the
// overlay canvas fades its cover image in, shows the loading bar while the engine builds the new
// scene over several frames, and fades the cover out. Progress is broadcast as
// "SceneLoadingProgress". Additive scenes go on top of the current one and come off by name.
// The scenes are the example pair in assets/scenes (TransitionsA, TransitionsB with 1,600 cubes,
// TransitionsExtra); run `trimlands --scene TransitionsA` to see them in a window.

#include "engine/assets/Scenes.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "framework/core/Dispatcher.h"
#include "framework/scenes/DefaultTransition.h"
#include "framework/scenes/SceneManager.h"
#include "framework/scenes/TransitionAgent.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

int main() {
    {
        engine::RuntimeOptions o;
        o.assetsDir = std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets";
        engine::Runtime rt(o);
        engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);  // scene A plays music
        std::string loadError;
        rt.onLoadError = [&](const std::string& m) { loadError = m; };
        engine::Scenes::load("TransitionsA");
        rt.step(2);
        Telvo::SceneManager* manager = Telvo::SceneManager::instance();
        Telvo::TransitionAgent* agent = Telvo::TransitionAgent::instance();
        if (!manager || !agent) {
            std::printf("scenes: TransitionsA has no scene manager or transition agent %s\n",
                        loadError.c_str());
            return 1;
        }

        // Anyone may listen to the progress; here a handler under the global listener.
        float lastProgress = -1;
        Telvo::Dispatcher::instance()->add(
            Telvo::SceneManager::SceneLoadingProgress,
            Telvo::EventHandler<float>(agent, [&](engine::Object*, Telvo::Event<float>& e) {
                if (e.data() != lastProgress)
                    std::printf("  [t=%.2f] progress %.2f\n", engine::Time::time(), e.data());
                lastProgress = e.data();
            }));

        auto fade = Telvo::DefaultTransition::defaultTransition();
        // Covered at once, so the broadcasts show the engine's progress while it builds the scene;
        // the agent, which hears them first, turns a progress of 0.5 or more into 1.
        fade->setTransitionInDuration(0.0f);
        fade->setTransitionOutDuration(0.2f);
        std::printf("push TransitionsB, covered at once, uncovered over 0.2 s\n");
        manager->pushScene("TransitionsB", fade, true);
        int frames = 0;
        float barMax = 0;
        while (manager->isBusy() && frames < 600) {
            rt.tick(1.0f / 60.0f);
            ++frames;
            if (agent->showingLoadingBar() && agent->_loadingBar)
                barMax = std::max(barMax, agent->_loadingBar->fillAmount());
        }
        const bool shown = engine::Scenes::getSceneByName("TransitionsB") != nullptr;
        std::printf("  uncovered after %d frames, %d scene(s) loaded, the bar reached %.2f\n", frames,
                    engine::Scenes::sceneCount(), barMax);

        std::printf("add TransitionsExtra on top, then take it off\n");
        manager->addScene("TransitionsExtra");
        manager->addScene("TransitionsExtra");  // refused: it is loaded already
        rt.step(5);
        const int withExtra = engine::Scenes::sceneCount();
        std::printf("  %d scenes, active: %s\n", withExtra, engine::Scenes::activeScene()->name().c_str());
        manager->unloadAdditiveScene("");
        rt.step(1);
        std::printf("  %d scene(s) after the unload\n", engine::Scenes::sceneCount());

        std::printf("scenes: done, %s shown, the bar filled %s, %d additive scene added and removed\n",
                    shown ? "TransitionsB" : "nothing", barMax >= 1.0f ? "up" : "part-way",
                    withExtra - engine::Scenes::sceneCount());
    }
    return 0;
}
