/*
 * Moves the game between build scenes by changing the saved level, marking saved assets for a
 * fresh start, asking for a save and then loading a scene. LoadNextLevel(), RetryLevel() and
 * wrapToFirstLevel() share that sequence, and initialize() uses it only when the saved level is
 * out of range. Saved levels count from 1 and build indices from 0, so each conversion subtracts
 * 1. The save is only requested here and is committed at the end of the frame, so everything
 * written in the same frame goes out together. The cyclic walk over `_levels` has its own index,
 * independent of the scenes.
 */
#include "game/flow/LevelManager.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/flow/SaveCoordinator.h"

#include <stdexcept>
#include <string>

namespace {

// Gives -1 when no scene is active, which never equals a valid target index, so initialize() then
// still loads the saved level's scene.
int activeBuildIndex() {
    engine::Scene* s = engine::Scenes::activeScene();
    return s ? s->buildIndex() : -1;
}

}  // namespace

std::int32_t LevelManager::level() const { return _dataSO ? _dataSO->level : 0; }

LevelSO* LevelManager::currentLevel() const {
    if (_levels.empty()) return nullptr;
    // The modulo keeps an index that is too large for the list in range: with 3 entries, index 5
    // reads entry 2.
    const auto i = static_cast<size_t>(_levelIndex) % _levels.size();
    return _levels[i].get();
}

void LevelManager::saveAll() {
    // Committed with this frame, before the next scene replaces this one.
    if (Telvo::BaseDatabase::instance())
        SaveCoordinator::requestAtFrameEnd();
    else
        engine::Log::error("[LevelManager::saveAll] There is no save-data store in the loaded scenes; nothing saved.");
}

void LevelManager::markPiecesForFirstStart() {
    // The tuft list of a finished level names tufts of that level only: left as it is, the next
    // level would remove every tuft of its open pieces. It starts afresh like the pieces do.
    static constexpr const char* kFlags[] = {"gameStartedFirstTime", "hairsLoadFirstTime"};
    // The building records too: ids name sites within one level, and the next level's site with
    // the same id would start from the finished one's record.
    static constexpr const char* kLevelLists[] = {"buildingInfos"};
    // Works by field name through reflection, because the assets have different types. An asset
    // without a given field, or without a registered type, is left untouched.
    auto mark = [](Telvo::BaseScriptableObject& asset) {
        const engine::TypeInfo* type = engine::TypeRegistry::instance().typeOf(asset);
        for (const char* flag : kFlags)
            if (type && type->findField(flag)) asset.set(flag, engine::Value(true));
        for (const char* list : kLevelLists)
            if (type && type->findField(list)) asset.set(list, engine::Value::array());
    };
    if (Telvo::BaseDatabase* db = Telvo::BaseDatabase::instance())
        for (const auto& ref : db->saveData())
            if (Telvo::BaseScriptableObject* asset = ref.get()) mark(*asset);
    // The authored piece manager names its piece data itself, which the store may not list.
    if (Telvo::BaseScriptableObject* data = pieceData()) mark(*data);
}

// Reads the field through reflection, so this class need not know the manager's type. The
// reference arrives as an object whose "$asset" entry holds the path; any other shape, or an asset
// that is not a BaseScriptableObject, gives nullptr. An asset that is also in the store's list is
// marked twice, which sets the same values again.
Telvo::BaseScriptableObject* LevelManager::pieceData() const {
    engine::Component* manager = pieceManager.get();
    if (!manager || !engine::hasField(*manager, "pieceData")) return nullptr;
    const engine::Value ref = engine::getField(*manager, "pieceData");
    const engine::Value* path = ref.isObject() ? ref.find("$asset") : nullptr;
    if (!path || !path->isString()) return nullptr;
    return dynamic_cast<Telvo::BaseScriptableObject*>(engine::AssetDatabase::current().load(path->asString()));
}

bool LevelManager::initialize() {
    const int count = engine::Scenes::sceneCountInBuildSettings();
    // Without a second scene or a DataSO there is nothing to switch to, and the caller carries on
    // in the scene already loaded.
    if (count < 2 || !_dataSO) return false;
    if (_dataSO->level < 1 || _dataSO->level > count) {
        engine::Log::warningFormat("[LevelManager::initialize] saved level {0} is not a scene of this build ({1} levels); "
                                   "starting again at level 1",
                                   _dataSO->level, count);
        // In a build of 5 scenes, saved level 7 ends here. Scene 0 is loaded even if it is already
        // active, so that it starts from the marked state.
        wrapToFirstLevel("initialize");
        return true;
    }
    const int target = _dataSO->level - 1;
    // Loading the scene that is already active would only restart it, so false tells the caller to
    // go on here.
    if (activeBuildIndex() == target) return false;
    engine::Scenes::load(target);
    return true;
}

void LevelManager::wrapToFirstLevel(const char* caller) {
    markPiecesForFirstStart();
    _dataSO->level = 1;
    saveAll();
    // Written after the save request but still part of it, since saveAll() only marks the progress
    // for the commit at the end of the frame.
    engine::Prefs::setInt(kLevelResetKey, 1);
    engine::Log::info("[LevelManager::" + std::string(caller) + "] Level 1, from the start");
    engine::Scenes::load(0);
}

void LevelManager::LoadNextLevel() {
    if (!_dataSO) {
        engine::Log::error("[LevelManager::LoadNextLevel] _dataSO is not assigned: give the manager the DataSO asset.");
        return;
    }
    const int count = engine::Scenes::sceneCountInBuildSettings();
    // The test uses the active scene while the load uses the saved level, so the two must agree,
    // as initialize() arranges. With 3 scenes, level 2 on index 1 becomes level 3 and loads index
    // 2; from index 2 the game wraps instead.
    if (count >= 2 && activeBuildIndex() < count - 1) {
        _dataSO->level += 1;
        markPiecesForFirstStart();
        saveAll();
        engine::Prefs::setInt(kLevelResetKey, 1);
        engine::Log::infoFormat("[LevelManager::LoadNextLevel] Level {0}", _dataSO->level);
        engine::Scenes::load(_dataSO->level - 1);
        return;
    }
    wrapToFirstLevel("LoadNextLevel");
}

void LevelManager::RetryLevel() {
    const int index = activeBuildIndex();
    if (!_dataSO || engine::Scenes::sceneCountInBuildSettings() < 2 || index < 0) {
        LoadNextLevel();  // a one-scene build restarts level 1 either way
        return;
    }
    // The saved level stays as it is; only the per-level state is marked, and the active build
    // index is loaded again.
    markPiecesForFirstStart();
    saveAll();
    engine::Prefs::setInt(kLevelResetKey, 1);
    engine::Log::infoFormat("[LevelManager::RetryLevel] Level {0} again", _dataSO->level);
    engine::Scenes::load(index);
}

LevelSO* LevelManager::nextLevel() {
    if (_levels.empty())
        throw std::logic_error("[LevelManager::nextLevel] _levels is empty: add LevelSO assets to the manager.");
    if (_dataSO) _dataSO->level += 1;
    // The position wraps while the saved level keeps counting: with 3 entries, index 2 goes to 0
    // as level 3 becomes 4.
    _levelIndex = static_cast<std::int32_t>((static_cast<size_t>(_levelIndex) + 1) % _levels.size());
    saveAll();
    return _levels[static_cast<size_t>(_levelIndex)].get();
}

void LevelManager::reflect(engine::TypeBuilder<LevelManager>& t) {
    t.field("_levels", &LevelManager::_levels)
        .field("_dataSO", &LevelManager::_dataSO)
        .field("pieceManager", &LevelManager::pieceManager)
        .field("_database", &LevelManager::_database)
        .field("_levelIndex", &LevelManager::_levelIndex);
}

ENGINE_TYPE(LevelManager, engine::Component)
