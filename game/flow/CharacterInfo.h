#pragma once
// One playable character of the configuration asset: its kind and the template it is made from.

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
class TypeBuilder;
}

enum class CharacterType { CharacterBrown = 0, CharacterBlue = 1 };

struct CharacterInfo {
    CharacterType type = CharacterType::CharacterBrown;
    engine::Ref<engine::SceneObject> characterPrefab;  // a template

    static void reflect(engine::TypeBuilder<CharacterInfo>& t);
};
