/*
 * Registers the level asset's type and exposes its template reference.
 */
#include "game/flow/LevelSO.h"

#include "engine/reflect/TypeRegistry.h"

void LevelSO::reflect(engine::TypeBuilder<LevelSO>& t) { t.field("levelPrefab", &LevelSO::levelPrefab); }

ENGINE_TYPE(LevelSO, Telvo::BaseScriptableObject)
