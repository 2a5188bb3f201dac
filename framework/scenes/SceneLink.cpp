/*
 * Lets a component request scene changes from its own fields. push, add and unload hand the scene
 * name to the scene manager and are also registered as methods, while start can schedule a delayed
 * push. The manager is looked up on each request; without one, an error is logged and nothing else
 * happens.
 */
#include "framework/scenes/SceneLink.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/MethodRegistry.h"
#include "framework/scenes/DefaultTransition.h"
#include "framework/scenes/SceneManager.h"

namespace Telvo {

namespace {
SceneManager* managerFor(const char* method) {
    SceneManager* m = SceneManager::instance();
    if (!m)
        engine::Log::error(
            fmt::format("[SceneLink::{0}] No SceneManager is loaded: add one to the first scene", method));
    return m;
}
}  // namespace

void SceneLink::push() {
    SceneManager* m = managerFor("push");
    if (!m) return;
    // A new transition for each push, so these durations cannot alter one that is still running.
    auto fade = DefaultTransition::defaultTransition();
    fade->setTransitionInDuration(transitionInDuration);
    fade->setTransitionOutDuration(transitionOutDuration);
    fade->setWaitForSecAfterTransitionIn(waitForSecAfterTransitionIn);
    m->pushScene(sceneName, fade, true);
}

void SceneLink::add() {
    if (SceneManager* m = managerFor("add")) m->addScene(sceneName);
}

void SceneLink::unload() {
    if (SceneManager* m = managerFor("unload")) m->unloadAdditiveScene(sceneName);
}

engine::Routine SceneLink::pushLater(float seconds) {
    co_await engine::seconds(seconds);
    // push reads the fields only now, so a scene name changed during the wait takes effect.
    push();
}

void SceneLink::start() {
    // A negative value turns the automatic push off; 0 still starts the routine.
    if (autoPushAfter >= 0) startRoutine(pushLater(autoPushAfter));
}

void SceneLink::reflect(engine::TypeBuilder<SceneLink>& t) {
    t.field("sceneName", &SceneLink::sceneName)
        .field("transitionInDuration", &SceneLink::transitionInDuration)
        .field("transitionOutDuration", &SceneLink::transitionOutDuration)
        .field("waitForSecAfterTransitionIn", &SceneLink::waitForSecAfterTransitionIn)
        .field("autoPushAfter", &SceneLink::autoPushAfter);
}

ENGINE_TYPE(SceneLink, engine::Component)
ENGINE_METHOD(SceneLink, push)
ENGINE_METHOD(SceneLink, add)
ENGINE_METHOD(SceneLink, unload)

}  // namespace Telvo
