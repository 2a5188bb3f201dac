#pragma once
// A level of the template-based progression: names the template whose root carries a Level.

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/persistence/BaseScriptableObject.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class LevelSO : public Telvo::BaseScriptableObject {
public:
    // The level template; its root must carry a Level component.
    engine::Ref<engine::SceneObject> levelPrefab;

    static void reflect(engine::TypeBuilder<LevelSO>& t);
};
