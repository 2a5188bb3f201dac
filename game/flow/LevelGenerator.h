#pragma once
// Makes a level from a LevelSO's template inside the current scene, replacing the level it made
// before. The scene-based progression of the game does not use it.

#include "engine/core/Ref.h"
#include "framework/core/BaseSingleton.h"
#include "game/flow/Level.h"
#include "game/flow/LevelSO.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class LevelGenerator : public Telvo::BaseSingleton<LevelGenerator> {
public:
    void initialize() {}

    // Destroys the level made before (at the end of the frame), instantiates `levelSO`'s template
    // at the world origin and returns its Level. Throws std::invalid_argument when the asset has
    // no template or the template's root has no Level.
    Level& loadLevel(LevelSO& levelSO);
    // Destroys the generated level, if any, at the end of the frame.
    void destroyLevel();

    [[nodiscard]] LevelSO* levelSO() const noexcept { return _levelSO.get(); }
    [[nodiscard]] Level* generatedLevel() const noexcept { return _generatedLevel.get(); }

    static void reflect(engine::TypeBuilder<LevelGenerator>& t);

private:
    engine::Ref<LevelSO> _levelSO;
    engine::Ref<Level> _generatedLevel;
};
