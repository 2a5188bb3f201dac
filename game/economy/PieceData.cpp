/*
 * Returns the map's record to its first-launch state, so that PieceManager::initalize builds the
 * id list from its start pieces again.
 */
#include "game/economy/PieceData.h"

#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"

void PieceData::reset() {
    parts.clear();
    gameStartedFirstTime = true;
    engine::Prefs::deleteAll();
    BaseScriptableObject::reset();
}

void PieceData::reflect(engine::TypeBuilder<PieceData>& t) {
    t.field("parts", &PieceData::parts).field("gameStartedFirstTime", &PieceData::gameStartedFirstTime);
}

ENGINE_TYPE(PieceData, Telvo::BaseScriptableObject)
