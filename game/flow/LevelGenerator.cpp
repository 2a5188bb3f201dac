/*
 * Keeps at most one generated level: loadLevel checks the asset, removes the previous level, then
 * instantiates the template and remembers the copy.
 */
#include "game/flow/LevelGenerator.h"

#include "engine/assets/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"

#include <stdexcept>

Level& LevelGenerator::loadLevel(LevelSO& levelSO) {
    // Both checks come before anything changes, so a bad asset throws while the current level
    // stays in place. The second also ensures that the copy has a Level to return.
    if (!levelSO.levelPrefab)
        throw std::invalid_argument("[LevelGenerator::loadLevel] the LevelSO '" + levelSO.name() +
                                    "' has no levelPrefab: assign the level template.");
    if (!levelSO.levelPrefab->getComponent<Level>())
        throw std::invalid_argument("[LevelGenerator::loadLevel] the template of '" + levelSO.name() +
                                    "' has no Level at its root: add one.");
    _levelSO.reset(&levelSO);
    destroyLevel();
    // At the world origin, turned as the template's root is authored.
    engine::SceneObject& made = engine::instantiate(*levelSO.levelPrefab, engine::Vector3(0, 0, 0),
                                                    levelSO.levelPrefab->transform().rotation());
    Level* level = made.getComponent<Level>();
    _generatedLevel.reset(level);
    return *level;
}

// Destroys the level's whole scene object, not just its Level component, and does nothing when no
// level exists.
void LevelGenerator::destroyLevel() {
    if (Level* old = _generatedLevel.get()) engine::destroy(&old->sceneObject());
    _generatedLevel.reset();
}

void LevelGenerator::reflect(engine::TypeBuilder<LevelGenerator>& t) {
    t.field("_levelSO", &LevelGenerator::_levelSO).field("_generatedLevel", &LevelGenerator::_generatedLevel);
}

ENGINE_TYPE(LevelGenerator, engine::Component)
