#include "game/flow/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/MethodRegistry.h"

#include <vector>
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StartCam.h"

using Telvo::TelvoExtensions;

void GameManager::onEnable() { TelvoExtensions::addListener<&GameManager::StartGame>(*this, Events::START_GAME); }

void GameManager::onDisable() {
    TelvoExtensions::removeListener<&GameManager::StartGame>(*this, Events::START_GAME);
}

void GameManager::awake() {
    // Decided while the scene is made, so that the saved level's scene is the first one drawn.
    LevelManager* lm = _levelManager.get();
    switching_ = lm && lm->initialize();
    if (switching_) engine::Log::info("[GameManager::awake] switching to the saved level's scene");
}

void GameManager::start() {
    _startCam.reset(engine::findObjectOfType<StartCam>());
    // A scene built in code may be given its level state after its creation step.
    if (LevelManager* lm = _levelManager.get(); lm && !switching_) switching_ = lm->initialize();
    if (switching_) {
        // This scene is still here (a load held back): its level must not start, or its map pieces
        // would write their ids, prices and tuft list into the saved state the next level reads.
        const std::vector<engine::SceneObject*> roots = sceneObject().scene()->rootObjects();
        for (engine::SceneObject* root : roots)
            if (root != &sceneObject()) root->setActive(false);
        return;
    }
    if (StartCam* cam = _startCam.get()) cam->initialize();
    callAuthored(_pieceManager.get(), "_pieceManager", "initalize");
}

// A missing target is ignored, but a target without the registered method is logged as an error.
// `field` serves only that message.
void GameManager::callAuthored(engine::Component* target, const char* field, const char* method) {
    if (!target) return;  // a scene without that manager (tests, tools)
    const auto* invoke = engine::MethodRegistry::instance().find(*target, method);
    if (!invoke) {
        engine::Log::errorFormat("[GameManager::callAuthored] {0} ({1}) has no method '{2}' registered: register it "
                                 "with ENGINE_METHOD next to its type.",
                                 field, target->typeName(), method);
        return;
    }
    (*invoke)(*target, engine::Value());
}

void GameManager::StartGame(engine::Object*, Telvo::Event<engine::Object*>&) { initialize(); }

// The menus come first, so they are set up before listeners react to LEVEL_LOADED and then to
// CHECK_LEVEL_COPMLETE. Both events carry this manager as payload.
void GameManager::initialize() {
    ++gamesStarted_;
    callAuthored(_uiManager.get(), "_uiManager", "initalize");
    Telvo::Event<engine::Object*> loaded(Events::LEVEL_LOADED, this);
    TelvoExtensions::dispatchEvent(*this, loaded);
    Telvo::Event<engine::Object*> check(Events::CHECK_LEVEL_COPMLETE, this);
    TelvoExtensions::dispatchEvent(*this, check);
}

void GameManager::nextLevel() { loadLevel(); }

void GameManager::retryLevel() {
    if (LevelManager* lm = LevelManager::instance())
        lm->RetryLevel();
    else
        engine::Log::error("[GameManager::retryLevel] There is no LevelManager in the loaded scenes: add one to the level scene.");
}

void GameManager::loadLevel() {
    if (LevelManager* lm = LevelManager::instance())
        lm->LoadNextLevel();
    else
        engine::Log::error("[GameManager::loadLevel] There is no LevelManager in the loaded scenes: add one to the level scene.");
}

void GameManager::reflect(engine::TypeBuilder<GameManager>& t) {
    t.field("_uiManager", &GameManager::_uiManager)
        .field("_levelManager", &GameManager::_levelManager)
        .field("_pieceManager", &GameManager::_pieceManager)
        .field("currentCoin", &GameManager::currentCoin)
        .field("_startCam", &GameManager::_startCam);
}

// The menu actions are registered by name, so a caller can invoke them without knowing this type.
ENGINE_TYPE(GameManager, engine::Component)
ENGINE_METHOD(GameManager, nextLevel)
ENGINE_METHOD(GameManager, retryLevel)
