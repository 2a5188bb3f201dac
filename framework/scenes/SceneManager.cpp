/*
 * Replaces the current scene behind a covering transition and tracks additive scenes by name. A
 * replacement starts loading with activation held back while the agent covers the screen; the
 * agent's callback then allows activation and starts checkSceneLoading(), which reports progress
 * until the load ends, and onSceneLoadingComplete() uncovers the screen. _sceneOperation is set
 * from the start of the load until the uncovering has finished, and a further replacement is
 * refused while it is set. Additive loads do not touch it: they use _loadedAdditiveScenes, plus
 * _additiveLoads for those still under way.
 */
#include "framework/scenes/SceneManager.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "framework/core/TelvoExtensions.h"
#include "framework/scenes/DefaultTransition.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Telvo {

void SceneManager::start() {
    _currentScene = ActiveScene("Main", DefaultTransition::defaultTransition());
    _sceneCount = engine::Scenes::sceneCount();
    // A failed count is logged and taken as 0, so the component still starts.
    try {
        _sceneCountInBuildSettings = engine::Scenes::sceneCountInBuildSettings();
    } catch (const std::exception& e) {
        engine::Log::warning(e.what());
        _sceneCountInBuildSettings = 0;
    }
}

void SceneManager::pushScene(const std::string& sceneName, bool) {
    // While a replacement runs its transition may be tweening the cover; killing that tween would
    // leave the screen covered for good, so the refused request leaves the tweens alone.
    if (!_sceneOperation) engine::Tweens::killAll(false);
    loadSceneAsync(sceneName, DefaultTransition::defaultTransition());
}

// Unlike the overload without a transition, this one leaves running tweens alone. Both load
// asynchronously whatever the bool says.
void SceneManager::pushScene(const std::string& sceneName, std::shared_ptr<ISceneTransition> transition,
                             bool) {
    loadSceneAsync(sceneName, std::move(transition));
}

// An assigned agent takes precedence over the shared instance. Throws std::logic_error when there
// is neither.
TransitionAgent& SceneManager::agent() {
    TransitionAgent* a = _transitionAgent.get();
    if (!a) a = TransitionAgent::instance();
    if (!a)
        throw std::logic_error(
            "[SceneManager::loadSceneAsync] No TransitionAgent: put one on the overlay canvas and assign it "
            "to "
            "_transitionAgent");
    return *a;
}

void SceneManager::loadSceneAsync(const std::string& sceneName,
                                  std::shared_ptr<ISceneTransition> transition) {
    // requestUnload() does not change _loadedAdditiveScenes, so the list can be walked here and
    // cleared afterwards.
    for (const std::string& name : _loadedAdditiveScenes) requestUnload(name);
    _loadedAdditiveScenes.clear();
    if (_sceneOperation) {
        engine::Log::info(
            "[SceneManager::loadSceneAsync] There is an active scene operation. Cannot execute operations "
            "concurrently.");
        return;
    }
    if (!transition)
        throw std::invalid_argument(
            "[SceneManager::pushScene] The transition is null: pass "
            "DefaultTransition::defaultTransition() or use pushScene(sceneName, loadAsync)");
    // Fetched before the scene fields change, so a missing agent throws with _currentScene and
    // _sceneOperation still as they were.
    TransitionAgent& transitionAgent = agent();
    // Holds the start time for now; onSceneLoadingComplete() turns it into the elapsed seconds.
    _sceneTotalLoadTime = engine::Time::realtimeSinceStartup();
    _prevScene = _currentScene;
    _currentScene = ActiveScene(sceneName, transition);
    SceneOperation op = engine::Scenes::loadAsync(sceneName, engine::LoadSceneMode::Single);
    // Without this the new scene could appear before the cover is in place.
    op->setAllowSceneActivation(false);
    _sceneOperation = op;
    engine::Ref<SceneManager> self(this);
    // The callback runs when the cover is complete, possibly after the manager has gone, so it
    // goes through a Ref and checks it. The listener is added before the routine starts so that
    // the completion event finds it.
    transitionAgent.transitionIn(transition, [self, op] {
        SceneManager* m = self.get();
        if (!m) return;
        op->setAllowSceneActivation(true);
        TelvoExtensions::addListener(*m, SceneLoadingComplete, &SceneManager::onSceneLoadingComplete);
        m->startRoutine(m->checkSceneLoading(op));
    });
}

// Polls the load until it ends. Each pass sends the progress sampled in the pass before, so the
// first event carries 0 and a sample of 0.5 goes out one pass later. The last sample is not sent
// from here; the completion handler sends 1 instead.
engine::Routine SceneManager::checkSceneLoading(SceneOperation operation) {
    float currentProgress = 0;
    for (;;) {
        Event<float> progress(SceneLoadingProgress, currentProgress);
        TelvoExtensions::dispatchEvent(*this, progress);
        co_await engine::seconds(0.1f);
        // A load the engine could not begin (an unknown scene) is done without reaching 1: it
        // ends the wait as well, or the screen would stay covered for good.
        const bool isDone =
            operation->isDone() && (operation->progress() >= 1.0f || !operation->error().empty());
        const float p = operation->progress();
        if (std::fabs(p - currentProgress) > std::numeric_limits<float>::denorm_min()) {
            engine::Log::info(fmt::format("[SceneManager::sceneLoading] Loading progess: {0}%", p * 100.0f));
            currentProgress = p;
        }
        co_await engine::nextFrame();
        if (isDone) {
            Event<SceneOperation> complete(SceneLoadingComplete, operation);
            // With no dispatcher the event would reach nobody and the screen would stay covered,
            // so the handler is called directly.
            if (Dispatcher::instance())
                TelvoExtensions::dispatchEvent(*this, complete, true);
            else
                onSceneLoadingComplete(&sceneObject(), complete);
            co_return;
        }
    }
}

void SceneManager::onSceneLoadingComplete(engine::Object*, Event<SceneOperation>&) {
    _sceneTotalLoadTime = engine::Time::realtimeSinceStartup() - _sceneTotalLoadTime;
    Event<float> full(SceneLoadingProgress, 1.0f);
    TelvoExtensions::dispatchEvent(*this, full);
    engine::Ref<SceneManager> self(this);
    // Still the transition that covered the screen, since no other replacement can change
    // _currentScene while _sceneOperation is set.
    auto transition = _currentScene.transition;
    agent().transitionOut(transition, [self] {
        // Cleared only once the screen is uncovered, so a push during the uncovering is refused
        // too.
        if (SceneManager* m = self.get()) m->_sceneOperation = nullptr;
    });
    // Each load adds this listener anew, so leaving it registered would have later completions
    // handled more than once.
    TelvoExtensions::removeListener(*this, SceneLoadingComplete, &SceneManager::onSceneLoadingComplete);
}

void SceneManager::addScene(const std::string& sceneName) { loadAdditiveScene(sceneName); }

void SceneManager::loadAdditiveScene(const std::string& sceneName) {
    if (std::find(_loadedAdditiveScenes.begin(), _loadedAdditiveScenes.end(), sceneName) !=
        _loadedAdditiveScenes.end()) {
        engine::Log::info(
            fmt::format("[SceneManager::loadAdditiveScene] Scene: {0} already loaded.", sceneName));
        return;
    }
    SceneOperation op = engine::Scenes::loadAsync(sceneName, engine::LoadSceneMode::Additive);
    // Drops entries whose operation no longer exists; the list holds weak references and does not
    // keep a load alive.
    std::erase_if(_additiveLoads, [](const auto& l) { return l.second.expired(); });
    if (!op->isDone()) _additiveLoads.emplace_back(sceneName, op);
    // Makes the added scene the active one. If no scene of that name is found, the active scene
    // stays as it is.
    op->onCompleted([sceneName](engine::AsyncOperation&) {
        if (engine::Scene* s = engine::Scenes::getSceneByName(sceneName))
            engine::Runtime::current().setActiveScene(*s);
    });
    // Recorded as soon as the load is requested, so a second request for the same name is turned
    // away even while the first is still loading.
    _loadedAdditiveScenes.push_back(sceneName);
}

void SceneManager::requestUnload(const std::string& sceneName) {
    for (auto it = _additiveLoads.begin(); it != _additiveLoads.end(); ++it) {
        // The locked handle keeps the operation usable after its list entry is erased below.
        SceneOperation op = it->second.lock();
        if (it->first != sceneName || !op || op->isDone()) continue;
        // Not loaded yet: an unload now would find nothing, and the scene would arrive after it.
        // The load leaves the list with its unload, so a later unload of the same name takes the
        // next load under way instead of this one a second time.
        _additiveLoads.erase(it);
        // Unloads the scene this very operation brought in, not one looked up by name, so another
        // scene of the same name is not hit. A load that brought none leaves nothing to do.
        op->onCompleted([](engine::AsyncOperation& done) {
            if (engine::Scene* s = done.scene()) (void)engine::Scenes::unloadAsync(*s);
        });
        return;
    }
    (void)engine::Scenes::unloadAsync(sceneName);
}

// An empty name means the scene added last: after adding A and then B, it removes B. A name that
// is not in the list is ignored.
void SceneManager::unloadAdditiveScene(const std::string& sceneName) {
    if (sceneName.empty()) {
        if (_loadedAdditiveScenes.empty()) return;
        // Copied because pop_back() destroys the string in the list.
        const std::string last = _loadedAdditiveScenes.back();
        _loadedAdditiveScenes.pop_back();
        requestUnload(last);
        return;
    }
    auto it = std::find(_loadedAdditiveScenes.begin(), _loadedAdditiveScenes.end(), sceneName);
    if (it == _loadedAdditiveScenes.end()) return;
    _loadedAdditiveScenes.erase(it);
    requestUnload(sceneName);
}

void SceneManager::reflect(engine::TypeBuilder<SceneManager>& t) {
    t.field("playedAtLeastOneLevel", &SceneManager::playedAtLeastOneLevel)
        .field("_transitionAgent", &SceneManager::_transitionAgent);
}

ENGINE_TYPE(SceneManager, engine::Component)

}  // namespace Telvo
