#pragma once
// Replaces the current scene asynchronously behind a transition screen, broadcasts the load's
// progress as "SceneLoadingProgress" (payload float 0..1, from 0 up to a final 1) and keeps the
// scenes loaded additively on top of the current one. One replacement at a time: a request made
// before the previous one has uncovered the screen is refused with a log line.
//
//   SceneManager::instance()->pushScene("Level2", true);       // the default fade with the bar
//   SceneManager::instance()->addScene("Shop");                // on top, made the active scene
//   SceneManager::instance()->unloadAdditiveScene("");         // the most recently added one
//
// A persistent singleton; `_transitionAgent` is the overlay's TransitionAgent (when empty, the
// registered agent is used).

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "framework/core/Event.h"
#include "framework/core/SingletonDontDestroy.h"
#include "framework/scenes/ActiveScene.h"
#include "framework/scenes/TransitionAgent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class SceneManager : public SingletonDontDestroy<SceneManager> {
public:
    static constexpr const char* SceneLoadingProgress = "SceneLoadingProgress";
    static constexpr const char* SceneLoadingComplete = "SceneLoadingComplete";
    using SceneOperation = std::shared_ptr<engine::AsyncOperation>;

    // Stops and discards every running tween, then replaces the scene behind the default
    // transition (a request refused because a replacement runs keeps the tweens). `loadAsync` has
    // no effect: every replacement is asynchronous.
    void pushScene(const std::string& sceneName, bool loadAsync);
    // Replaces the scene behind `transition`; running tweens are left alone.
    void pushScene(const std::string& sceneName, std::shared_ptr<ISceneTransition> transition,
                   bool loadAsync);
    // Loads `sceneName` additively and makes it the active scene once it has loaded.
    void addScene(const std::string& sceneName);
    // Unloads an additive scene; the empty text means the most recently added one.
    void unloadAdditiveScene(const std::string& sceneName);

    [[nodiscard]] bool isBusy() const noexcept { return _sceneOperation != nullptr; }
    [[nodiscard]] const ActiveScene& currentScene() const noexcept { return _currentScene; }
    [[nodiscard]] const ActiveScene& prevScene() const noexcept { return _prevScene; }
    // Seconds of real time the last replacement took, from the request to the end of the load.
    [[nodiscard]] float sceneTotalLoadTime() const noexcept { return _sceneTotalLoadTime; }
    [[nodiscard]] const std::vector<std::string>& loadedAdditiveScenes() const noexcept {
        return _loadedAdditiveScenes;
    }
    [[nodiscard]] int sceneCount() const noexcept { return _sceneCount; }
    [[nodiscard]] int sceneCountInBuildSettings() const noexcept { return _sceneCountInBuildSettings; }

    void start() override;
    void onSceneLoadingComplete(engine::Object* sender, Event<SceneOperation>& e);

    // A flag for applications; the manager neither sets nor reads it.
    bool playedAtLeastOneLevel = false;
    engine::Ref<TransitionAgent> _transitionAgent;

    static void reflect(engine::TypeBuilder<SceneManager>& t);

private:
    void loadSceneAsync(const std::string& sceneName, std::shared_ptr<ISceneTransition> transition);
    void loadAdditiveScene(const std::string& sceneName);
    // Unloads an additive scene, or, while its load is still under way, as soon as it has loaded.
    void requestUnload(const std::string& sceneName);
    TransitionAgent& agent();
    engine::Routine checkSceneLoading(SceneOperation operation);

    SceneOperation _sceneOperation;
    ActiveScene _currentScene;
    ActiveScene _prevScene;
    float _sceneTotalLoadTime = 0;
    std::vector<std::string> _loadedAdditiveScenes;
    std::vector<std::pair<std::string, std::weak_ptr<engine::AsyncOperation>>> _additiveLoads;  // under way
    int _sceneCount = 0;
    int _sceneCountInBuildSettings = 0;
};

}  // namespace Telvo
