#pragma once
// Level progression over the build list: level n (1-based, DataSO.level) is the scene of build
// index n - 1. initialize() switches to the saved level's scene; LoadNextLevel() saves and loads
// the next level's scene, wrapping from the last scene to the first. Every level change writes 1
// under "Level_Reset", which tells the new scene's map pieces to start from their authored costs.
//
// A template-based progression (nextLevel() over `_levels`) is offered beside it; the game does not
// use it.

#include "engine/core/Ref.h"
#include "framework/core/BaseSingleton.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/flow/DataSO.h"
#include "game/flow/LevelSO.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

class LevelManager : public Telvo::BaseSingleton<LevelManager> {
public:
    static constexpr const char* kLevelResetKey = "Level_Reset";

    // Loads the saved level's scene when another one is active (a one-scene build never switches).
    // A saved level outside 1..scene count (a build that lost scenes since the save) is treated
    // like finishing the last level: the game saves level 1 and starts scene 0.
    // Returns true when another scene was requested.
    bool initialize();
    // Saves, then loads the next level's scene (the first after the last).
    void LoadNextLevel();
    // Saves, then loads the active level's scene again from its start (the retry action).
    void RetryLevel();
    // Template-based advance: the next entry of `_levels` (cyclic), after saving. Throws
    // std::logic_error when `_levels` is empty.
    LevelSO* nextLevel();

    // The saved level (0 without a DataSO).
    [[nodiscard]] std::int32_t level() const;
    // The entry of `_levels` at the current position, or nullptr when the list is empty.
    [[nodiscard]] LevelSO* currentLevel() const;

    // Before activation (tests, tools).
    void setDataSO(DataSO* data) { _dataSO.reset(data); }

    static void reflect(engine::TypeBuilder<LevelManager>& t);

private:
    // Sets the first-start flags of the saved level state (the map pieces' and the tuft list's)
    // and empties the building records, so that the next scene starts from its authored content.
    void markPiecesForFirstStart();
    // The asset in `pieceManager`'s "pieceData" field, or nullptr.
    [[nodiscard]] Telvo::BaseScriptableObject* pieceData() const;
    // Back to level 1 and scene 0; `caller` names the step in the log line.
    void wrapToFirstLevel(const char* caller);
    static void saveAll();

    std::vector<engine::Ref<LevelSO>> _levels;
    engine::Ref<DataSO> _dataSO;
    // The scene's map-piece manager. Its piece data is one of the store's assets, which is where
    // the level change sets the first-start flag.
    engine::Ref<engine::Component> pieceManager;
    engine::Ref<Telvo::BaseDatabase> _database;
    std::int32_t _levelIndex = 0;
};
