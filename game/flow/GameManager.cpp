#include "game/flow/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StartCam.h"

using Telvo::TelvoExtensions;

void GameManager::onEnable() { TelvoExtensions::addListener<&GameManager::StartGame>(*this, Events::START_GAME); }

void GameManager::onDisable() {
    TelvoExtensions::removeListener<&GameManager::StartGame>(*this, Events::START_GAME);
}

void GameManager::start() {
    _startCam.reset(engine::findObjectOfType<StartCam>());
    if (LevelManager* lm = _levelManager.get()) lm->initialize();
    if (StartCam* cam = _startCam.get()) cam->initialize();
}

void GameManager::StartGame(engine::Object*, Telvo::Event<engine::Object*>&) { initialize(); }

void GameManager::initialize() {
    ++gamesStarted_;
    Telvo::Event<engine::Object*> check(Events::CHECK_LEVEL_COPMLETE, this);
    TelvoExtensions::dispatchEvent(*this, check);
}

void GameManager::nextLevel() { loadLevel(); }

void GameManager::retryLevel() {
    // The level looked up is not used: a retry moves on exactly like the next action.
    if (LevelManager* lm = _levelManager.get()) (void)lm->currentLevel();
    loadLevel();
}

void GameManager::loadLevel() {
    if (LevelManager* lm = LevelManager::instance())
        lm->LoadNextLevel();
    else
        engine::Log::error("[GameManager::loadLevel] There is no LevelManager in the loaded scenes: add one to the level scene.");
}

void GameManager::reflect(engine::TypeBuilder<GameManager>& t) {
    t.field("_levelManager", &GameManager::_levelManager)
        .field("currentCoin", &GameManager::currentCoin)
        .field("_startCam", &GameManager::_startCam);
}

ENGINE_TYPE(GameManager, engine::Component)
