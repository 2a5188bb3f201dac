/*
 * Applies process-wide settings once and turns the engine's scene-loaded callback into an event on
 * the dispatcher. Control runs from awake through onEnable to the start hooks, and the focus and
 * quit callbacks reuse two of those hooks.
 */
#include "game/flow/ApplicationInitializer.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/Event.h"
#include "game/flow/LayerMasks.h"

#if __has_include("engine/platform/Analytics.h")
#include "engine/platform/Analytics.h"
// Defined only when the analytics header exists, so the code also builds without it.
#define TRIMLANDS_HAS_ANALYTICS 1
#endif

void ApplicationInitializer::awake() {
    // The base step comes first because it decides whether this copy survives; a destroyed copy
    // must not touch the global settings.
    SingletonDontDestroy::awake();
    if (isDestroyed()) return;  // a copy met later has removed its whole object
    LayerMasks::applyCollisionMatrix();
#ifdef TRIMLANDS_HAS_ANALYTICS
    if (!engine::Analytics::isInitialized()) engine::Analytics::initialize();
#endif
    engine::Application::setTargetFrameRate(kTargetFrameRate);
    engine::Log::info("[ApplicationInitializer::awake] analytics initialised, target frame rate 60");
}

void ApplicationInitializer::onEnable() {
    // The callback captures this, so the token is kept for onDisable to remove it.
    sceneLoadedToken_ = engine::Runtime::current().addSceneLoadedListener(
        [this](engine::Scene& scene, engine::LoadSceneMode) { onSceneLoaded(scene); });
}

void ApplicationInitializer::onDisable() {
    if (sceneLoadedToken_ == 0) return;
    if (engine::Runtime* rt = engine::Runtime::currentOrNull())
        rt->removeSceneLoadedListener(sceneLoadedToken_);
    // Zero marks "not subscribed", which makes a repeated disable return early.
    sceneLoadedToken_ = 0;
}

void ApplicationInitializer::applicationDidStart() {
    engine::Application::setVSyncCount(0);
    engine::Application::setTargetFrameRate(kTargetFrameRate);
    setLanguage();
    setConfigData();
    updateGameData();
    setDatabaseOperations();
    engine::Log::info("[ApplicationInitializer::applicationDidStart] application started");
}

void ApplicationInitializer::onApplicationFocus(bool hasFocus) {
    if (hasFocus) updateGameData();
}

void ApplicationInitializer::onApplicationQuit() {
    SingletonDontDestroy::onApplicationQuit();
    setDatabaseOperations();
}

void ApplicationInitializer::onSceneLoaded(engine::Scene& scene) {
    Telvo::Dispatcher* dispatcher = Telvo::Dispatcher::instance();
    // Without a dispatcher the scene load goes unannounced.
    if (!dispatcher) return;
    Telvo::Event<engine::Scene*> e(kSceneLoaded, &scene);
    dispatcher->dispatch(this, e, false);
}

ENGINE_TYPE(ApplicationInitializer, engine::Component)
