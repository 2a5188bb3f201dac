/*
 * Registers the character's kind and template so that configuration entries can be reflected.
 */
#include "game/flow/CharacterInfo.h"

#include "engine/reflect/TypeRegistry.h"

void CharacterInfo::reflect(engine::TypeBuilder<CharacterInfo>& t) {
    t.field("type", &CharacterInfo::type).field("characterPrefab", &CharacterInfo::characterPrefab);
}

ENGINE_STRUCT(CharacterInfo)
