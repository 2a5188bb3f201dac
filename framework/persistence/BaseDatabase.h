#pragma once
// The save-data store: keeps one file per persistent data asset of `_saveData` under
// "<persistent data path>/savedata/", named "<class name>_<position>.sdata". In its creation step
// it checks the saved data version, lets the migration runner rewrite old files and loads every
// file into its asset; afterwards saveGame() writes every asset's file again.
//
// A save replaces every changed file in one commit (engine::FileCommit): after a crash at any
// moment the next launch finds every file from the same save, and pending preference changes go
// out with it. The creation step first completes a save a crash interrupted and removes the
// temporary files of unfinished writes.
// A file that exists but cannot be read or decoded is moved aside ("<name>.corrupt-1") before
// anything could overwrite it, is reported once, and leaves its asset as if it had never been
// saved; the other files still load. A field whose saved value does not fit (wrong type, out of
// range) keeps its current value and is reported, the other fields load, and the file as it was
// is copied to "<name>.invalid-1".

#include "engine/core/Ref.h"
#include "engine/platform/FileCommit.h"
#include "framework/core/SingletonDontDestroy.h"
#include "framework/persistence/BaseDataSO.h"
#include "framework/persistence/BaseScriptableObject.h"
#include "framework/persistence/DBMigrationManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class BaseDatabase : public SingletonDontDestroy<BaseDatabase> {
public:
    // The creation step; it replaces the singleton's (the store is found through `instance` only
    // and is not made persistent): version check, migration when needed, load.
    void awake() override;

    // Writes every asset's file that changed, all in one commit. When one cannot be written the
    // error is logged and no file is replaced. Text that JSON cannot hold is saved in the nearest
    // form it can (see BaseScriptableObject::toSaveText), reported once per asset and field.
    void saveGame();
    // Resets every asset, then saves.
    void reset();

    [[nodiscard]] const std::vector<engine::Ref<BaseScriptableObject>>& saveData() const noexcept {
        return _saveData;
    }
    [[nodiscard]] bool resetGameAtLaunch() const noexcept { return _resetGameAtLaunch; }
    [[nodiscard]] bool disableDBLoad() const noexcept { return _disableDBLoad; }
    [[nodiscard]] DBMigrationManager* migrationManager() const noexcept { return _migrationManager.get(); }

    // For stores built in code (tests, tools): set before the object is activated. The order of
    // the list is part of the file names and must never change between releases.
    void setSaveData(std::vector<engine::Ref<BaseScriptableObject>> saveData) {
        _saveData = std::move(saveData);
    }
    void setMigrationManager(DBMigrationManager* manager) { _migrationManager.reset(manager); }

    // The version operations of the concrete store.
    [[nodiscard]] virtual BaseDataSO& getDatabaseSO() = 0;
    [[nodiscard]] virtual std::int32_t getDBVersion() = 0;
    virtual void setDBVersion(std::int32_t version) = 0;
    // The version held in the saved main-asset file, 0 when there is none or it cannot be read.
    [[nodiscard]] virtual std::int32_t getPreviousVersionNumber() = 0;

    // "<persistent data path>/savedata/".
    [[nodiscard]] static std::string saveFolder();
    // "<class name>_<position>.sdata".
    [[nodiscard]] static std::string fileNameOf(const BaseScriptableObject& asset, size_t position);
    // The file of the asset at `position` of `_saveData` (which must hold an asset there).
    [[nodiscard]] std::string savePath(size_t position) const;

    // The folder under the persistent data path that holds the save files.
    static constexpr const char* kSaveFolderName = "savedata";

    // For tests that interrupt a save at one of its stages (see engine::FileCommit::setInterruption).
    void setCommitInterruption(std::function<void(engine::FileCommit::Stage)> hook) {
        interruption_ = std::move(hook);
    }

    static void reflect(engine::TypeBuilder<BaseDatabase>& t);

private:
    bool versionCheck();
    void migrateDB();
    void loadGame();

    // Moves an unreadable file out of the way (or copies it, with `keepOriginal`) to the first free
    // "<name><suffix>-<n>" beside it; returns the new file name. Throws std::runtime_error on failure.
    static std::string keepAside(const std::string& path, const char* suffix, bool keepOriginal);
    [[nodiscard]] BaseScriptableObject* entry(size_t position, const char* method) const;

    std::vector<engine::Ref<BaseScriptableObject>> _saveData;
    bool _resetGameAtLaunch = false;
    bool _disableDBLoad = false;
    engine::Ref<DBMigrationManager> _migrationManager;

    void recoverInterruptedSave();
    // Copies a file of a newer build aside, once per run.
    void keepNewerBuildsFile(const std::string& path, const BaseScriptableObject& asset);

    std::function<void(engine::FileCommit::Stage)> interruption_;
    // The bytes each file holds as far as this run knows (loaded or saved by it).
    std::map<std::string, std::string> saved_;
    // During a migration: the migrated text of each file, loaded in place of the file's own.
    std::map<std::string, std::string> migrated_;
    // Save-time replacements already reported, so that each is logged once.
    std::set<std::string> reported_;
    // The saved version is newer than this build's: every file is copied aside before it is replaced.
    bool newerBuild_ = false;
    std::set<std::string> keptNewer_;
    // Unreadable files that could not be moved aside: never overwritten during this run.
    std::set<std::string> untouchable_;
};

}  // namespace Telvo
