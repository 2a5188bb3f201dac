/*
 * Loads the saved texts of the assets in _saveData at launch, migrates old ones in memory and
 * writes changed ones back in a single commit. awake() sets the order: finish an interrupted
 * commit, compare versions, migrate, load. migrateDB() hands its results to loadGame() through
 * migrated_; loadGame() tells saveGame() through saved_ which bytes the files hold, and through
 * untouchable_ which files must stay as they are. The keys are full paths, so these methods must
 * build a path in the same way. A fault in one asset is logged and the loop goes on with the next.
 */
#include "framework/persistence/BaseDatabase.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileCommit.h"
#include "engine/platform/PrefsStore.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/SaveFileFormat.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdexcept>
#include <system_error>

namespace Telvo {

namespace fs = std::filesystem;

// Recovery comes first because the version check and the load both read the save files, which an
// interrupted commit may have left half replaced.
void BaseDatabase::awake() {
    recoverInterruptedSave();
    if (versionCheck()) migrateDB();
    engine::Log::info("[Database::Awake] Database is working on Device Mode.");
    // Also runs after a migration. migrated_ is empty again by then, so this pass reads the files
    // themselves, and it is the one load when migrateDB() returned early.
    loadGame();
}

std::string BaseDatabase::saveFolder() { return engine::Application::persistentDataPath() + "/savedata/"; }

namespace {
// The folder the save folder lives in ("/" without a data folder, as saveFolder() reads then).
fs::path dataRoot() {
    const std::string dir = engine::Application::persistentDataPath();
    return dir.empty() ? fs::path("/") : fs::path(dir);
}
}  // namespace

void BaseDatabase::recoverInterruptedSave() {
    if (engine::Application::persistentDataPath().empty()) return;
    const fs::path root = dataRoot();
    // A failed recovery is logged and the launch goes on with the files as they are.
    try {
        const auto r = engine::FileCommit::recover(root, {kSaveFolderName});
        if (r.rolledForward > 0)
            engine::Log::infoFormat(
                "[Database::loadGame] The save interrupted at the last launch is completed ({0} files).",
                r.rolledForward);
        else if (r.journalDamaged)
            engine::Log::info(
                "[Database::loadGame] The save interrupted at the last launch had not begun to replace "
                "files; the "
                "files of the save before it are kept.");
    } catch (const std::exception& e) {
        engine::Log::error(std::string("[Database::loadGame] Error: ") + e.what());
    }
}

// The position keeps two assets of the same type apart: two of type BaseDataSO at 0 and 3 get
// BaseDataSO_0.sdata and BaseDataSO_3.sdata. Moving an asset within the list changes its file
// name, so its old file is no longer found.
std::string BaseDatabase::fileNameOf(const BaseScriptableObject& asset, size_t position) {
    return fmt::format("{0}_{1}.sdata", asset.typeName(), position);
}

std::string BaseDatabase::savePath(size_t position) const {
    // at() throws std::out_of_range for a position past the end; an empty entry gives the
    // logic_error below.
    BaseScriptableObject* asset = _saveData.at(position).get();
    if (!asset)
        throw std::logic_error(
            fmt::format("[BaseDatabase::savePath] entry {0} of _saveData is empty", position));
    return saveFolder() + fileNameOf(*asset, position);
}

// The position must be below _saveData.size(), as the index is not checked. Returns null for an
// empty entry after logging it under the caller's name, and the loops then skip that entry without
// renumbering the others.
BaseScriptableObject* BaseDatabase::entry(size_t position, const char* method) const {
    BaseScriptableObject* asset = _saveData[position].get();
    if (!asset)
        engine::Log::errorFormat(
            "[Database::{0}] Error: entry {1} of _saveData holds no asset; it is skipped.", method, position);
    return asset;
}

// True just when 0 < previous < current. With a current version of 7, a saved 5 asks for
// migration, 7 and 9 do not, and 9 also sets newerBuild_. A saved version of 0 counts as a first
// installation.
bool BaseDatabase::versionCheck() {
    const std::int32_t previous = getPreviousVersionNumber();
    if (previous <= 0) {
        engine::Log::info("[Database::versionCheck] First Installation.");
        return false;
    }
    const std::int32_t current = getDBVersion();
    if (previous < current) {
        engine::Log::infoFormat(
            "[Database::versionCheck] UPDATE NEEDED! From Version 'v{0}' To Version: 'v{1}' ", previous,
            current);
        return true;
    }
    // The integer division drops the last three digits, so 101012 is logged as 101.
    engine::Log::infoFormat("[Database::versionCheck] Version: '{0}' Version(Major 3 Digits): '{1}'", current,
                            current / 1000);
    // Saved by a newer build: its files may hold what this build drops when it saves over them.
    if (previous > current) newerBuild_ = true;
    return false;
}

void BaseDatabase::migrateDB() {
    engine::Log::info("[Database::migrateDB] Migration started.");
    // Both versions are read before the load below, which can change the version field of the main
    // asset.
    const std::int32_t previous = getPreviousVersionNumber();
    const std::int32_t target = getDBVersion();

    // Without a runner the files cannot be brought up to date. They are loaded as they are and the
    // saved version stays old, so that the next launch with a runner still migrates them.
    DBMigrationManager* runner = _migrationManager.get();
    if (!runner) {
        engine::Log::error(
            "[Database::migrateDB] Error: no DBMigrationManager is assigned to _migrationManager; the saved "
            "files are loaded without migration.");
        return;
    }
    try {
        runner->initialize(previous);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("[Database::migrateDB] Error: ") + e.what());
        // The runner is released on this path as well as at the end, so a failed start leaves no
        // run open. Returning here leaves the saved version old, and awake() loads the files
        // unmigrated.
        runner->release();
        return;
    }

    const std::string folder = saveFolder();
    // The migrated texts are loaded from memory and reach the files with the new version, in the
    // save below: a crash before it leaves every file old with the old version (the next launch
    // migrates them again, once), after it every file new.
    migrated_.clear();
    for (size_t i = 0; i < _saveData.size(); ++i) {
        // The entry's position i, not a count of the assets found, goes into the path, so an empty
        // entry does not shift the names after it.
        BaseScriptableObject* asset = entry(i, "migrateDB");
        if (!asset) continue;
        const std::string path = folder + fileNameOf(*asset, i);
        engine::Log::info("[Database::migrateDB] persistent data path: " + path);
        // Tells the handler below whether the original was read and parsed. If not, no copy is
        // made here, and loadGame() moves the unreadable file aside.
        bool readIt = false;
        try {
            std::error_code ec;
            if (fs::is_directory(folder, ec)) {
                const std::string text = SaveFileFormat::readFile(path);
                // Hostile text is stopped here, before any step parses it (the load reports it).
                try {
                    (void)BaseScriptableObject::parseText(text);
                } catch (const std::exception& e) {
                    throw std::runtime_error(fmt::format("{0}: {1}", path, e.what()));
                }
                readIt = true;
                const std::string migrated = runner->migrate(text, asset->typeName());
                // The step's result is parsed before it is stored, so a step that returns broken
                // text counts as a failed migration and the old text is loaded instead.
                try {
                    (void)BaseScriptableObject::parseText(migrated);
                } catch (const std::exception& e) {
                    throw std::runtime_error(
                        fmt::format("{0}: the migrated text is not kept: {1}", path, e.what()));
                }
                // The key must equal the path that loadGame() builds, or the migrated text would
                // not be found and the old file would be read.
                migrated_[path] = migrated;
            } else {
                engine::Log::infoFormat("[Database::migrateDB] There is no such a directory at {0}", folder);
            }
        } catch (const std::exception& e) {
            engine::Log::error(std::string("[Database::migrateDB] Error: ") + e.what());
            // The asset still loads from this file and the save below rewrites it; keep the text
            // the migration could not handle.
            if (readIt) {
                try {
                    // Copies rather than moves, because loadGame() still needs the file under its
                    // own name.
                    const std::string kept = keepAside(path, ".unmigrated", true);
                    engine::Log::infoFormat("[Database::migrateDB] The original file is kept as '{0}'.",
                                            kept);
                } catch (const std::exception& k) {
                    engine::Log::error(std::string("[Database::migrateDB] Error: ") + k.what());
                }
            }
        }
    }
    runner->release();
    loadGame();
    // Emptied before any later load, which would otherwise take these texts in place of the files.
    migrated_.clear();
    // Must follow loadGame(): loading a BaseDataSO text sets its version field from that text,
    // which would put the old number back. It must also precede saveGame(), so that the new
    // version goes out in the same commit as the migrated assets.
    setDBVersion(target);
    saveGame();
    engine::Log::infoFormat("[Database::migrateDB] Total {0} files are updated!", _saveData.size());
}

// Two nested handlers tell the faults apart: the inner one adds the path to parse errors, the
// outer one takes read errors, which name the file already. Faults of single fields are no
// exceptions; they come back as a list and the asset counts as loaded.
void BaseDatabase::loadGame() {
    int loaded = 0;
    const std::string folder = saveFolder();
    for (size_t i = 0; i < _saveData.size(); ++i) {
        BaseScriptableObject* asset = entry(i, "loadGame");
        if (!asset) continue;
        const std::string path = folder + fileNameOf(*asset, i);
        std::error_code ec;
        // A missing file is no fault: the asset keeps its values and is not counted as loaded. The
        // error_code overload keeps exists() from throwing.
        if (!fs::exists(path, ec)) continue;
        std::string fault;
        try {
            const auto migrated = migrated_.find(path);
            const bool fromMigration = migrated != migrated_.end();
            const std::string text = fromMigration ? migrated->second : SaveFileFormat::readFile(path);
            try {
                const std::vector<std::string> faults = asset->applyTextKeepingGoodFields(text);
                ++loaded;
                // Done as soon as the text is applied, before any saveGame() can replace the newer
                // file.
                if (newerBuild_) keepNewerBuildsFile(path, *asset);
                // The file of a migrated text still holds the old one: the next save must write it.
                if (fromMigration)
                    saved_.erase(path);
                else if (faults.empty())
                    saved_[path] = SaveFileFormat::encode(text);
                // Without faults the entry is finished. With faults saved_ is not updated from
                // this file, since the asset no longer matches its text.
                if (faults.empty()) continue;
                // Every other field is loaded; the file as it was is kept before a save replaces it.
                std::string where;
                try {
                    where =
                        fmt::format("The original file is kept as '{0}'", keepAside(path, ".invalid", true));
                } catch (const std::exception& e) {
                    // saveGame() refuses paths in this set, so the values that did not fit stay on
                    // disk.
                    untouchable_.insert(path);
                    where = fmt::format(
                        "The original file could not be kept aside ({0}) and is not overwritten during this "
                        "run",
                        e.what());
                }
                engine::Log::errorFormat(
                    "[Database::loadGame] Error: {0}: {1}. {2}; those fields of {3} keep their current "
                    "values, the "
                    "others are loaded.",
                    path, fmt::join(faults, "; "), where, asset->typeName());
                continue;
            } catch (const std::exception& e) {
                fault = fmt::format("{0}: {1}", path, e.what());
            }
        } catch (const std::exception& e) {
            fault = e.what();  // names the file
        }
        // Reached after an exception in reading or applying; the paths for loaded files have
        // continued before this. The file is moved, not copied, which frees its name for the next
        // save.
        std::string where;
        try {
            where = fmt::format("The file is kept as '{0}'", keepAside(path, ".corrupt", false));
        } catch (const std::exception& e) {
            untouchable_.insert(path);
            where = fmt::format(
                "The file could not be kept aside ({0}) and is not overwritten during this run", e.what());
        }
        engine::Log::errorFormat("[Database::loadGame] Error: {0}. {1}; {2} keeps its current values.", fault,
                                 where, asset->typeName());
    }
    // Nothing was loaded, as on a first launch or when all the files were unreadable. If one of
    // three files loads, there is no reset and the other two assets keep their current values.
    if (loaded == 0) reset();
}

// Saves at once, so the reset state replaces the stored one without a further call.
void BaseDatabase::reset() {
    for (size_t i = 0; i < _saveData.size(); ++i)
        if (BaseScriptableObject* asset = entry(i, "reset")) asset->reset();
    saveGame();
}

// Works in three stages: encode the assets and stage those that differ from saved_, add pending
// preferences, then commit. saved_ and the preferences' state change after the commit has
// succeeded, so a failed save is staged again by the next call.
void BaseDatabase::saveGame() {
    const std::string folder = saveFolder();
    const fs::path root = dataRoot();
    engine::FileCommit commit(root);
    struct Staged {
        std::string path, bytes, typeName;
    };
    std::vector<Staged> staged;
    for (size_t i = 0; i < _saveData.size(); ++i) {
        BaseScriptableObject* asset = entry(i, "saveGame");
        if (!asset) continue;
        const std::string name = fileNameOf(*asset, i);
        const std::string path = folder + name;
        try {
            // The throw lands in the handler below, which leaves this asset out of the commit; the
            // others are still staged.
            if (untouchable_.count(path))
                throw std::runtime_error("the unreadable file found at launch could not be kept aside");
            std::vector<std::string> changes;
            const std::string text = asset->toSaveText(changes);
            // The key joins path and message, so the same replacement in the same file is logged
            // once per run while a new one is still reported.
            for (const auto& c : changes)
                if (reported_.insert(path + '\n' + c).second)
                    engine::Log::errorFormat("[Database::saveGame] Error: {0} in '{1}': {2}.",
                                             asset->typeName(), path, c);
            std::string bytes = SaveFileFormat::encode(text);
            // Only what changed is written; a file that went missing is written again.
            auto last = saved_.find(path);
            std::error_code ec;
            // Equal bytes alone are not enough to skip: the file must also still exist as a
            // regular file.
            if (last != saved_.end() && last->second == bytes && fs::is_regular_file(path, ec)) continue;
            // The name is relative to root: savedata/<name> under dataRoot() is the same file as
            // path. bytes is passed here before the next line moves it away.
            commit.add(fs::path(kSaveFolderName) / name, bytes);
            staged.push_back({path, std::move(bytes), std::string(asset->typeName())});
        } catch (const std::exception& e) {
            engine::Log::errorFormat("[Database::saveGame] Error: {0} was not saved to '{1}': {2}",
                                     asset->typeName(), path, e.what());
        }
    }
    // Preference changes made since the last frame go out with the same commit.
    engine::PrefsStore* prefs = engine::Runtime::current().findModule<engine::PrefsStore>();
    // The null test comes first, so without a preferences module nothing is staged and withPrefs
    // is false.
    const bool withPrefs = prefs && prefs->stageInto(commit, root);
    // With no changed asset and no pending preference, the disk is left alone.
    if (commit.empty()) return;
    // Every file of a failed commit is named, with what became of the save.
    auto report = [&](const std::string& why) {
        for (const auto& st : staged)
            engine::Log::errorFormat("[Database::saveGame] Error: {0} was not saved to '{1}': {2}",
                                     st.typeName, st.path, why);
        if (withPrefs)
            engine::Log::errorFormat(
                "[Database::saveGame] Error: the preferences were not saved with it: {0}", why);
    };
    try {
        if (interruption_) commit.setInterruption(interruption_);
        // Unfinished has its own handler, placed first, because the general one reports that no
        // file was replaced, which cannot be said of a commit that stopped part-way.
        commit.commit();
    } catch (const engine::FileCommit::Unfinished& e) {
        report(fmt::format("the save did not finish ({0})", e.what()));
        return;
    } catch (const std::exception& e) {
        report(
            fmt::format("no file of this save was replaced, every file keeps its last save ({0})", e.what()));
        return;
    }
    // From here on the files hold these bytes, and the next saveGame() skips assets whose encoded
    // text is still the same.
    for (auto& st : staged) saved_[st.path] = std::move(st.bytes);
    if (withPrefs) prefs->committed();
}

void BaseDatabase::keepNewerBuildsFile(const std::string& path, const BaseScriptableObject& asset) {
    // insert() reports false for a path seen before, so the second load after a launch does not
    // make another copy.
    if (!keptNewer_.insert(path).second) return;
    try {
        engine::Log::infoFormat(
            "[Database::loadGame] {0} was saved by a newer build; it is loaded, and kept as '{1}' before "
            "this build "
            "saves {2} over it.",
            path, keepAside(path, ".newer", true), asset.typeName());
    } catch (const std::exception& e) {
        engine::Log::error(std::string("[Database::loadGame] Error: ") + e.what());
    }
}

// Tries the numbers 1 to 1000: if X.sdata.corrupt-1 exists, the file becomes X.sdata.corrupt-2, so
// earlier copies are not overwritten. The result is the bare file name, meant for the log.
std::string BaseDatabase::keepAside(const std::string& path, const char* suffix, bool keepOriginal) {
    std::error_code ec;
    for (int n = 1; n <= 1000; ++n) {
        const std::string candidate = fmt::format("{0}{1}-{2}", path, suffix, n);
        // A failed existence test counts as a taken name, since the candidate cannot be shown to
        // be free.
        if (fs::exists(candidate, ec) || ec) continue;
        if (keepOriginal)
            fs::copy_file(path, candidate, ec);
        else
            fs::rename(path, candidate, ec);
        if (ec)
            throw std::runtime_error(
                fmt::format("could not keep '{0}' as '{1}': {2}", path, candidate, ec.message()));
        return fs::path(candidate).filename().string();
    }
    throw std::runtime_error(fmt::format("could not keep '{0}': no free name for it", path));
}

void BaseDatabase::reflect(engine::TypeBuilder<BaseDatabase>& t) {
    t.field("_saveData", &BaseDatabase::_saveData)
        .field("_resetGameAtLaunch", &BaseDatabase::_resetGameAtLaunch)
        .field("_disableDBLoad", &BaseDatabase::_disableDBLoad)
        .field("_migrationManager", &BaseDatabase::_migrationManager);
}

ENGINE_TYPE(BaseDatabase, engine::Component)

}  // namespace Telvo
