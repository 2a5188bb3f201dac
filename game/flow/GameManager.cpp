#include "game/flow/GameManager.h"

#include "engine/reflect/TypeRegistry.h"

void GameManager::reflect(engine::TypeBuilder<GameManager>& t) {
    t.field("currentCoin", &GameManager::currentCoin);
}

ENGINE_TYPE(GameManager, engine::Component)
