/*
 * Runs the game's save store through whole application launches on temporary folders and checks
 * its files, log and loaded values. Each launch() ends the old runtime, builds a new one with
 * authored assets and activates the store, which then resets, migrates or loads them; the data
 * folder carries over, so calling it again acts as a restart. Authored, reset and saved values
 * differ on purpose, so a value shows where it came from. Later tests stop a commit at a chosen
 * stage through a hook, or plant damaged files, and then look at what the next launch makes of
 * them.
 */
#include "game/flow/Database.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileCommit.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/PrefsStore.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/SaveFileFormat.h"
#include "game/flow/DataSO.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace database_test {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using Telvo::SaveFileFormat;
using testing_support::readFile;
using testing_support::TempDir;

// Game-like assets besides the main one. `resets` counts reset() calls and is not saved.
struct WalletData : Telvo::BaseScriptableObject {
    int coin = 0;
    std::string trail;
    int resets = 0;
    void reset() override {
        ++resets;
        // Differs from the 3 that launch() authors, so coin tells a reset wallet from one left
        // alone.
        coin = 10;
        trail.clear();
    }
    static void reflect(engine::TypeBuilder<WalletData>& t) {
        // The order of these calls is the order of the members in the saved text, which the tests
        // compare literally.
        t.field("coin", &WalletData::coin).field("trail", &WalletData::trail);
    }
};
ENGINE_TYPE(WalletData, Telvo::BaseScriptableObject)

struct TuftData : Telvo::BaseScriptableObject {
    std::vector<int> cut;
    int resets = 0;
    void reset() override {
        ++resets;
        cut.clear();
    }
    static void reflect(engine::TypeBuilder<TuftData>& t) { t.field("cut", &TuftData::cut); }
};
ENGINE_TYPE(TuftData, Telvo::BaseScriptableObject)

// Test-only migration steps. V101 renames "coins" to "coin", V102 doubles it; each leaves its
// mark in "trail". V102 refuses any text that carries a "poison" member.
engine::Value markTrail(const std::string& json, const char* step) {
    engine::Value doc = engine::json::parse(json);
    const engine::Value* trail = doc.find("trail");
    // A missing trail counts as empty, so the first step leaves "101;" and the second makes it
    // "101;102;". The trail therefore shows both which steps ran and in what order.
    doc.set("trail", (trail ? trail->asString() : std::string()) + step + ";");
    return doc;
}
// Must stay out of the results: a file saved at 100500 has major number 100, which is already past
// this step. A "099;" in a trail would mean that the lower bound on steps is broken.
struct V099 : Telvo::BaseMigration {
    std::string migration(const std::string& json, std::string_view) override {
        return engine::json::write(markTrail(json, "099"));
    }
};
struct V101 : Telvo::BaseMigration {
    std::string migration(const std::string& json, std::string_view) override {
        engine::Value doc = markTrail(json, "101");
        // Copies the value with its type and leaves the old member in place, so {"coins":"12"}
        // gains "coin":"12", still as text. V102 has to cope with that.
        if (const engine::Value* coins = doc.find("coins")) doc.set("coin", *coins);
        return engine::json::write(doc);
    }
};
struct V102 : Telvo::BaseMigration {
    std::string migration(const std::string& json, std::string_view) override {
        engine::Value doc = markTrail(json, "102");
        // Throws before anything is returned, so the caller gets no half-migrated text from this
        // step, although V101 has already succeeded on the same file.
        if (doc.find("poison")) throw std::runtime_error("V102 cannot read this file");
        // The number may arrive as text from V101: "12" is read as 12, doubled and stored as the
        // integer 24. Doubling is not repeatable, which is what lets the tests notice a step that
        // runs twice.
        if (const engine::Value* coin = doc.find("coin"))
            doc.set("coin", static_cast<long long>(toDouble(*coin) * 2));
        return engine::json::write(doc);
    }
};
// The template below lists these types by name, so each step must be registered under that name.
// It lists them out of numeric order, 101, 099, 102, and the order of the steps must not depend on
// luck with the template.
ENGINE_TYPE(V099, Telvo::BaseMigration)
ENGINE_TYPE(V101, Telvo::BaseMigration)
ENGINE_TYPE(V102, Telvo::BaseMigration)

const char* kMigrationsTemplate = R"({"objects":[{"id":1,"name":"Migrations","components":[
    {"type":"V101"},{"type":"V099"},{"type":"V102"}]}]})";

// The save-file header up to the text length, byte by byte.
std::string streamHead() {
    const unsigned char b[] = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0, 6, 1, 0, 0, 0};
    // The size is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

// Keeps the two folders for the whole test while launch() replaces the runtime, the log, the asset
// pointers and db. Read those members afresh after each launch(), since anything taken from an
// earlier one belongs to a runtime that has ended.
class DatabaseTest : public ::testing::Test {
protected:
    DatabaseTest() { assets.write("templates/Migrations.json", kMigrationsTemplate); }
    // Ends the runtime while every other member still exists, including the folders, the log and
    // the hook that is declared after it.
    ~DatabaseTest() override { rt.reset(); }

    // One application launch: a fresh runtime whose assets hold their authored values, then the
    // store's creation step.
    Database& launch(int authoredVersion = 0) {
        // The old runtime ends before the log is replaced, so its shutdown messages cannot appear
        // in the new capture. The capture in turn starts before the new runtime, so it sees the
        // messages of startup.
        rt.reset();
        log.emplace();
        engine::RuntimeOptions o;
        o.assetsDir = assets.path();
        o.dataDir = data.path();
        rt = std::make_unique<engine::Runtime>(o);
        rt->createScene("Bootstrap");
        main = &engine::Resources::create<DataSO>("data/DataSO");
        // A reset sets level to 1, so 7 marks an asset that was neither reset nor loaded.
        main->level = 7;
        // This plays the part of the build's version; the store compares it with the version in
        // the saved main file.
        main->version = authoredVersion;
        wallet = &engine::Resources::create<WalletData>("data/WalletData");
        wallet->coin = 3;
        wallet->trail = "authored";
        tufts = &engine::Resources::create<TuftData>("data/TuftData");
        tufts->cut = {1};
        auto& runner = engine::createObject("DBMigrationManager").addComponent<Telvo::DBMigrationManager>();
        runner.setVersionPrefab(engine::Resources::loadTemplate("templates/Migrations"));
        auto& obj = engine::createObject("Database");
        obj.setActive(false);  // fields first, then the creation step
        db = &obj.addComponent<Database>();
        // The position in this list becomes the number in the file name. The usual order gives
        // DataSO_0, WalletData_1 and TuftData_2, the names the tests write and expect.
        if (mainFirst)
            db->setSaveData({main, wallet, tufts});
        else
            db->setSaveData({wallet, main, tufts});
        db->setMigrationManager(&runner);
        if (beforeCreation) beforeCreation(*db);
        // Activation runs the creation step at once, so log, assets and files can be checked as
        // soon as launch() returns, without running a frame.
        obj.setActive(true);
        return *db;
    }

    fs::path savedata() const { return data.path() / "savedata"; }
    // Decodes the file to its text; readFile() is used instead where the exact bytes, header
    // included, matter.
    std::string saved(const std::string& name) const { return SaveFileFormat::readFile(savedata() / name); }
    void writeSaved(const std::string& name, const std::string& text) const {
        data.write("savedata/" + name, SaveFileFormat::encode(text));
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        if (fs::exists(savedata()))
            for (const auto& e : fs::directory_iterator(savedata()))
                out.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before tests compare
        // them with a fixed list. A folder that does not exist gives an empty list.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string pathOf(const std::string& name) const { return Telvo::BaseDatabase::saveFolder() + name; }
    // The entries of `level` whose text begins with `prefix`.
    std::vector<std::string> logged(const std::string& prefix, LogLevel level = LogLevel::Info) const {
        std::vector<std::string> out;
        // With a start position of 0, rfind can match at the very beginning only, which makes this
        // a prefix test. A prefix of "[" thus collects all tagged entries of the level.
        for (const auto& e : log->entries())
            if (e.level == level && e.text.rfind(prefix, 0) == 0) out.push_back(e.text);
        return out;
    }

    TempDir assets, data;
    std::optional<LogCapture> log;
    std::unique_ptr<engine::Runtime> rt;
    DataSO* main = nullptr;
    WalletData* wallet = nullptr;
    TuftData* tufts = nullptr;
    Database* db = nullptr;
    bool mainFirst = true;
    // Runs on the store of each launch before its creation step.
    std::function<void(Database&)> beforeCreation;
};

TEST_F(DatabaseTest, FirstLaunchResetsEveryAssetOnceAndWritesOneFileEach) {
    // The authored version 5 must not survive the reset: the expected file below holds version 0,
    // which later launches then read.
    launch(5);
    EXPECT_EQ(log->texts(), (std::vector<std::string>{"[Database::versionCheck] First Installation.",
                                                      "[Database::Awake] Database is working on Device Mode.",
                                                      "[BaseDataSO::reset]"}));
    EXPECT_EQ(wallet->resets, 1);
    EXPECT_EQ(tufts->resets, 1);
    EXPECT_EQ(files(),
              (std::vector<std::string>{"DataSO_0.sdata", "TuftData_2.sdata", "WalletData_1.sdata"}));
    const std::string text =
        R"({"level":1,"version":0,"firstLaunchTime":0,"initialPlayTime":0,"disableAds":false,)"
        R"("disableHaptic":false,"sound":true})";
    ASSERT_EQ(text.size(), 117u);
    // The text is 117 characters long, so its length byte is 117, and a byte 11 closes the file.
    // Comparing raw bytes pins the format itself, which a round trip through the decoder would
    // not.
    EXPECT_EQ(readFile(savedata() / "DataSO_0.sdata"), streamHead() + char(117) + text + char(11));
    EXPECT_EQ(saved("WalletData_1.sdata"), R"({"coin":10,"trail":""})");
    EXPECT_EQ(saved("TuftData_2.sdata"), R"({"cut":[]})");
}

TEST_F(DatabaseTest, AfterAFirstInstallationEveryLaunchReadsVersionZeroAndStillLoads) {
    launch(5);
    wallet->coin = 42;
    tufts->cut = {4, 9};
    db->saveGame();
    // Two rounds, because a launch that damaged or reset the saved data would show only at the
    // launch after it.
    for (int again = 0; again < 2; ++again) {
        launch(5);
        // A saved version of 0 reads like no version at all, so this message returns at each
        // launch. It does not lead to a reset, because save files exist.
        EXPECT_EQ(log->count("[Database::versionCheck] First Installation."), 1);
        EXPECT_FALSE(log->contains("[Database::migrateDB] Migration started."));
        EXPECT_FALSE(log->contains("[BaseDataSO::reset]"));
        EXPECT_EQ(wallet->resets + tufts->resets, 0);
        EXPECT_EQ(wallet->coin, 42);
        EXPECT_EQ(tufts->cut, (std::vector<int>{4, 9}));
        EXPECT_EQ(main->level, 1);
        EXPECT_EQ(main->version, 0);  // the authored 5 is overwritten by the saved 0
    }
}

TEST_F(DatabaseTest, PartialFilesAndMembersOverwriteOnlyWhatTheyHold) {
    // Members in any order; "coin" is absent and "bonus" names no field.
    writeSaved("WalletData_1.sdata", R"({"bonus":[1,2],"trail":"saved"})");
    launch(5);
    EXPECT_EQ(wallet->trail, "saved");
    EXPECT_EQ(wallet->coin, 3);
    // The assets without a file keep their authored values and are not reset.
    EXPECT_EQ(main->level, 7);
    EXPECT_EQ(main->version, 5);
    EXPECT_EQ(tufts->cut, (std::vector<int>{1}));
    // One save file is enough to make the store load instead of reset, even though the main file
    // is missing.
    EXPECT_EQ(wallet->resets + tufts->resets, 0);
    EXPECT_FALSE(log->contains("[BaseDataSO::reset]"));
    EXPECT_EQ(files(), (std::vector<std::string>{"WalletData_1.sdata"}));  // nothing written
}

TEST_F(DatabaseTest, AnUpdateFromVersion2To5PassesEveryFileThroughTheRunner) {
    writeSaved("DataSO_0.sdata", R"({"level":4,"version":2})");
    writeSaved("WalletData_1.sdata", R"({"coin":8})");  // TuftData has no file
    launch(5);
    const std::string folder = Telvo::BaseDatabase::saveFolder();
    // Versions 2 and 5 both have major number 0, so no step lies between them and the runner logs
    // only the original texts. Files are handled in the order of the save list, and the total of 3
    // includes the missing one.
    EXPECT_EQ(logged("["), (std::vector<std::string>{
                               "[Database::versionCheck] UPDATE NEEDED! From Version 'v2' To Version: 'v5' ",
                               "[Database::migrateDB] Migration started.",
                               "[Database::migrateDB] persistent data path: " + folder + "DataSO_0.sdata",
                               R"([DBMigrationManager::migrate] Original Data: '{"level":4,"version":2}')",
                               "[Database::migrateDB] persistent data path: " + folder + "WalletData_1.sdata",
                               R"([DBMigrationManager::migrate] Original Data: '{"coin":8}')",
                               "[Database::migrateDB] persistent data path: " + folder + "TuftData_2.sdata",
                               "[DBMigrationManager::release] Released.",
                               "[Database::migrateDB] Total 3 files are updated!",
                               "[Database::Awake] Database is working on Device Mode.",
                           }));
    // The missing file is an error of its own; the others went through.
    const auto errors = logged("[Database::migrateDB] Error: ", LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(folder + "TuftData_2.sdata"), std::string::npos) << errors[0];
    // The level comes from the file but the version from the build. If the saved 2 survived, the
    // launch at the end of this test would start the migration again.
    EXPECT_EQ(main->version, 5);
    EXPECT_EQ(main->level, 4);
    EXPECT_EQ(wallet->coin, 8);
    EXPECT_EQ(tufts->cut, (std::vector<int>{1}));
    EXPECT_NE(saved("DataSO_0.sdata").find(R"("level":4,"version":5,)"), std::string::npos);
    // The update also saves assets that had no file, here with their authored value.
    EXPECT_EQ(saved("TuftData_2.sdata"), R"({"cut":[1]})");

    launch(5);
    EXPECT_TRUE(log->contains("[Database::versionCheck] Version: '5' Version(Major 3 Digits): '0'"));
    EXPECT_FALSE(log->contains("[Database::migrateDB] Migration started."));
}

TEST_F(DatabaseTest, StepsNewerThanTheSavedVersionRewriteEachFileAndAFailingStepSparesItsFile) {
    // The major number is the version without its last three digits: 100 here and 102 for the
    // build. Steps 101 and 102 are therefore due, and 099 is not.
    writeSaved("DataSO_0.sdata", R"({"level":4,"version":100500})");
    writeSaved("WalletData_1.sdata", R"({"coins":"12"})");
    // Kept as encoded bytes, so the copy set aside can be compared exactly with what was on disk.
    const std::string poisoned = SaveFileFormat::encode(R"({"cut":[5],"poison":true})");
    data.write("savedata/TuftData_2.sdata", poisoned);
    launch(102000);

    const std::string step = "[DBMigrationManager::migrate] Migrated to Version: ";
    // Two steps on two files and one on the third make five entries. The last file has no V102
    // entry, because the step throws before it can be logged as done.
    EXPECT_EQ(logged(step),
              (std::vector<std::string>{
                  step + R"('V101' Filename: 'DataSO' Json: {"level":4,"version":100500,"trail":"101;"})",
                  step + R"('V102' Filename: 'DataSO' Json: {"level":4,"version":100500,)"
                         R"("trail":"101;102;"})",
                  step + R"('V101' Filename: 'WalletData' Json: {"coins":"12","trail":"101;","coin":"12"})",
                  step + R"('V102' Filename: 'WalletData' Json: {"coins":"12","trail":"101;102;","coin":24})",
                  step + R"('V101' Filename: 'TuftData' Json: {"cut":[5],"poison":true,"trail":"101;"})",
              }));
    EXPECT_EQ(logged("[Database::migrateDB] Error: ", LogLevel::Error),
              (std::vector<std::string>{"[Database::migrateDB] Error: V102 cannot read this file"}));
    // The text "12" became 24 by way of both steps.
    EXPECT_EQ(wallet->coin, 24);
    EXPECT_EQ(wallet->trail, "101;102;");
    EXPECT_EQ(main->version, 102000);
    EXPECT_EQ(main->level, 4);
    // The failed file loads as it was, and its original text is kept beside the new save.
    EXPECT_EQ(tufts->cut, (std::vector<int>{5}));
    // The copy matters because the new save drops the "poison" member, which no field of the asset
    // holds.
    EXPECT_EQ(readFile(savedata() / "TuftData_2.sdata.unmigrated-1"), poisoned);
    EXPECT_EQ(saved("TuftData_2.sdata"), R"({"cut":[5]})");
    EXPECT_EQ(saved("WalletData_1.sdata"), R"({"coin":24,"trail":"101;102;"})");

    launch(102000);
    EXPECT_TRUE(log->contains("[Database::versionCheck] Version: '102000' Version(Major 3 Digits): '102'"));
    // A second pass through V102 would give 48.
    EXPECT_EQ(wallet->coin, 24);
}

TEST_F(DatabaseTest, ACrashDuringAMigrationLeavesTheOldFilesSoTheNextLaunchMigratesOnce) {
    writeSaved("DataSO_0.sdata", R"({"level":4,"version":100500})");
    writeSaved("WalletData_1.sdata", R"({"coin":12})");
    const std::string oldWallet = readFile(savedata() / "WalletData_1.sdata");
    // The hook has to be in place before activation, because the migration commits its files
    // inside the creation step, before launch() returns.
    beforeCreation = [](Database& store) {
        store.setCommitInterruption([](engine::FileCommit::Stage s) {
            // At this stage the new contents exist only in temporary files and none has taken the
            // place of a save.
            if (s == engine::FileCommit::Stage::TemporariesWritten) throw std::runtime_error("killed");
        });
    };
    launch(102000);
    // Data and version must stay old together. A doubled coin beside the old version would be
    // doubled again to 48, and the old coin beside the new version would never be migrated.
    EXPECT_EQ(readFile(savedata() / "WalletData_1.sdata"), oldWallet);
    EXPECT_EQ(saved("DataSO_0.sdata"), R"({"level":4,"version":100500})");

    beforeCreation = nullptr;
    launch(102000);
    EXPECT_EQ(wallet->coin, 24);  // V102 doubled it once
    EXPECT_EQ(main->version, 102000);
    // This launch finds the version already raised, so the value must stay at 24.
    launch(102000);
    EXPECT_EQ(wallet->coin, 24);
}

TEST_F(DatabaseTest, ASavedVersionThatIsNotOlderNeedsNoMigration) {
    const struct {
        int saved, current;
        const char* message;
    } cases[] = {
        {101005, 101005, "[Database::versionCheck] Version: '101005' Version(Major 3 Digits): '101'"},
        {7, 3, "[Database::versionCheck] Version: '3' Version(Major 3 Digits): '0'"},
    };
    for (const auto& c : cases) {
        // The doubled braces give literal ones in the text, and {0} is replaced by the saved
        // version.
        writeSaved("DataSO_0.sdata", fmt::format(R"({{"level":2,"version":{0}}})", c.saved));
        launch(c.current);
        EXPECT_TRUE(log->contains(c.message)) << c.saved;
        EXPECT_FALSE(log->contains("[Database::migrateDB] Migration started.")) << c.saved;
        // A version above the build's own, 7 against 3, is loaded as it is and not lowered.
        EXPECT_EQ(main->version, c.saved);
        EXPECT_EQ(main->level, 2);
        // A newer build's file is kept as it was before this build saves over it.
        const bool newer = c.saved > c.current;
        EXPECT_EQ(fs::exists(savedata() / "DataSO_0.sdata.newer-1"), newer) << c.saved;
        // Ten characters reach just past the digit of level, so the check does not depend on the
        // members that follow.
        if (newer)
            EXPECT_EQ(SaveFileFormat::readFile(savedata() / "DataSO_0.sdata.newer-1").substr(0, 10),
                      R"({"level":2)");
        fs::remove_all(savedata());
    }
}

TEST_F(DatabaseTest, AnEmptyMainFileReadsAsVersionZeroAndIsKeptAsideWhileTheOthersLoad) {
    data.write("savedata/DataSO_0.sdata", "");
    writeSaved("WalletData_1.sdata", R"({"coin":8})");
    launch(5);
    EXPECT_TRUE(log->contains("[Database::getPreviousVersionNumber] file.Length = 0 "));
    EXPECT_TRUE(log->contains("[Database::versionCheck] First Installation."));
    EXPECT_EQ(log->texts(LogLevel::Error),
              (std::vector<std::string>{
                  "[Database::loadGame] Error: " + pathOf("DataSO_0.sdata") +
                  ": the file is empty. The file is kept as 'DataSO_0.sdata.corrupt-1'; DataSO "
                  "keeps its current values."}));
    // The log speaks of a first installation, yet level stays at the authored 7 and does not
    // become 1: an empty file still counts as a save file, so nothing is reset.
    EXPECT_EQ(main->level, 7);
    EXPECT_EQ(wallet->coin, 8);
    EXPECT_EQ(files(), (std::vector<std::string>{"DataSO_0.sdata.corrupt-1", "WalletData_1.sdata"}));

    // The damaged file was moved away, so this save writes a new one under the free name.
    db->saveGame();
    EXPECT_EQ(saved("DataSO_0.sdata").substr(0, 10), R"({"level":7)");
    data.write("savedata/DataSO_0.sdata", "");  // damaged again: the first kept copy stays
    launch(5);
    // The suffix counts up to the next free number, which keeps the earlier copy from being
    // overwritten.
    EXPECT_EQ(files(), (std::vector<std::string>{"DataSO_0.sdata.corrupt-1", "DataSO_0.sdata.corrupt-2",
                                                 "TuftData_2.sdata", "WalletData_1.sdata"}));
}

TEST_F(DatabaseTest, HostileFilesAreReportedOnceKeptAsideAndLoseNothing) {
    const fs::path corpus = fs::path(TRIMLANDS_SOURCE_DIR) / "tests/framework/persistence/corpus";
    std::vector<fs::path> samples;
    for (const auto& e : fs::directory_iterator(corpus)) samples.push_back(e.path());
    std::sort(samples.begin(), samples.end());
    // With an empty folder the loop below would check nothing and the test would still pass.
    ASSERT_GE(samples.size(), 10u);
    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        const std::string bytes = readFile(sample);
        // A readable object whose members do not all fit loads what fits and stays in place;
        // anything else is moved aside whole.
        bool object = true;
        // Asks the same decoder and parser that handle saves, so the expected outcome of a sample
        // is worked out here and need not be listed by file name.
        try {
            (void)Telvo::BaseScriptableObject::parseText(SaveFileFormat::decode(bytes));
        } catch (const std::exception&) {
            object = false;
        }
        const bool oneWrong = sample.filename() == "one-wrong-field.sdata";
        // Each sample stands in for an ordinary asset and then for the main one, whose file is
        // also read for its version before anything loads.
        for (const std::string victim : {"WalletData_1.sdata", "DataSO_0.sdata"}) {
            SCOPED_TRACE(victim);
            fs::remove_all(savedata());
            // The other file is valid and has version 0, like the build, so no migration mixes its
            // own errors into the log.
            if (victim != "DataSO_0.sdata") writeSaved("DataSO_0.sdata", R"({"level":4,"version":0})");
            if (victim != "WalletData_1.sdata") writeSaved("WalletData_1.sdata", R"({"coin":8})");
            data.write("savedata/" + victim, bytes);
            launch(0);

            const auto errors = log->texts(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("[Database::loadGame] Error: " + pathOf(victim), 0), 0u) << errors[0];
            const std::string kept = victim + (object ? ".invalid-1" : ".corrupt-1");
            EXPECT_NE(errors[0].find("kept as '" + kept + "'"), std::string::npos) << errors[0];
            EXPECT_EQ(readFile(savedata() / kept), bytes);
            // An object that parsed stays in place and only a copy is set aside, while an
            // unreadable file is moved and leaves its name free.
            EXPECT_EQ(fs::exists(savedata() / victim), object);
            // The fields at fault keep their authored values; the other asset still loads.
            EXPECT_EQ(wallet->coin, victim == "WalletData_1.sdata" ? 3 : 8);
            EXPECT_EQ(main->level, victim == "DataSO_0.sdata" ? 7 : 4);
            if (oneWrong && victim == "WalletData_1.sdata") EXPECT_EQ(wallet->trail, "kept");
            if (oneWrong && victim == "DataSO_0.sdata") EXPECT_TRUE(main->disableAds);
            EXPECT_EQ(wallet->resets + tufts->resets, 0);
            // The next save writes the asset anew; the copy of the file as it was stays.
            db->saveGame();
            EXPECT_EQ(readFile(savedata() / kept), bytes);
        }
    }
}

TEST_F(DatabaseTest, SaveFilesThatAreNotRegularFilesAreMovedAsideWithoutBlocking) {
    fs::create_directories(savedata());
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a store
    // that simply read these two would hang the launch.
    ASSERT_EQ(::mkfifo((savedata() / "DataSO_0.sdata").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", savedata() / "WalletData_1.sdata");
    writeSaved("TuftData_2.sdata", R"({"cut":[4]})");
    launch(0);
    EXPECT_EQ(tufts->cut, (std::vector<int>{4}));
    EXPECT_EQ(wallet->coin, 3);
    EXPECT_EQ(main->level, 7);
    EXPECT_EQ(log->countContaining("is a FIFO, not a regular file"), 1);
    EXPECT_EQ(log->countContaining("is a character device, not a regular file"), 1);
    // symlink_status looks at the entry itself. Following the link would describe /dev/zero and
    // not show that the link was moved.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(savedata() / "DataSO_0.sdata.corrupt-1")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(savedata() / "WalletData_1.sdata.corrupt-1")));
}

TEST_F(DatabaseTest, ASaveThatFailsForOneFileReplacesNoFileAndLogs) {
    const struct {
        const char* name;
        bool interrupt;  // else the file cannot be replaced at all
        const char* fault;
    } cases[] = {
        {"interrupted before the journal", true, "power cut"},
        {"target cannot be replaced", false, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(savedata());
        launch(0);
        wallet->coin = 1;
        db->saveGame();
        const std::string walletFile = pathOf("WalletData_1.sdata");
        if (c.interrupt) {
            db->setCommitInterruption([&](engine::FileCommit::Stage s) {
                if (s == engine::FileCommit::Stage::TemporariesWritten) throw std::runtime_error("power cut");
            });
        } else {
            fs::remove(walletFile);
            // A folder with something in it cannot be replaced by renaming a file over it, so the
            // commit fails at this target.
            fs::create_directories(fs::path(walletFile) / "blocker");
        }
        wallet->coin = 2;
        main->level = 9;
        // Leaves only the entries of the next save to count.
        log->clear();
        db->saveGame();
        // Both files of the save are named; neither was replaced.
        const auto errors = log->texts(LogLevel::Error);
        // TuftData has not changed since its last save, so it takes no part in this one and is not
        // reported.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].rfind(
                      "[Database::saveGame] Error: DataSO was not saved to '" + pathOf("DataSO_0.sdata") +
                          "': no file of this save was replaced, every file keeps its last save (",
                      0),
                  0u)
            << errors[0];
        EXPECT_EQ(errors[1].rfind(
                      "[Database::saveGame] Error: WalletData was not saved to '" + walletFile + "': ", 0),
                  0u)
            << errors[1];
        EXPECT_NE(errors[1].find(c.fault), std::string::npos) << errors[1];
        EXPECT_EQ(saved("DataSO_0.sdata").substr(0, 10), R"({"level":1)");  // as the first launch reset it
        if (c.interrupt) {
            EXPECT_EQ(saved("WalletData_1.sdata"), R"({"coin":1,"trail":""})");
            // The hook belonged to the previous store, so this launch runs without interruption.
            launch(0);
            EXPECT_EQ(wallet->coin, 1);
            EXPECT_EQ(main->level, 1);
            EXPECT_EQ(files(),
                      (std::vector<std::string>{"DataSO_0.sdata", "TuftData_2.sdata", "WalletData_1.sdata"}));
        } else {
            EXPECT_TRUE(fs::is_directory(fs::path(walletFile) / "blocker"));
        }
    }
}

TEST_F(DatabaseTest, TextThatIsNotUtf8IsSavedWithReplacementsReportedOnceAndSavingGoesOn) {
    launch(0);
    log->clear();
    // The byte 0xff cannot occur in valid UTF-8.
    wallet->trail = "bad \xff";
    db->saveGame();
    wallet->coin = 40;
    db->saveGame();
    const auto errors = log->texts(LogLevel::Error);
    // The bad text is still in memory at the second save, so a count of one shows that the same
    // fault is not reported again.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "[Database::saveGame] Error: WalletData in '" + pathOf("WalletData_1.sdata") +
                  "': field 'trail': text that is not valid UTF-8, its invalid bytes are saved as U+FFFD.");
    // The bytes ef bf bd are U+FFFD in UTF-8. The coin of 40 shows that the second save went
    // through.
    EXPECT_EQ(saved("WalletData_1.sdata"), "{\"coin\":40,\"trail\":\"bad \xef\xbf\xbd\"}");
}

TEST_F(DatabaseTest, PendingPreferencesGoOutWithTheSaveAndOnlyChangedFilesAreWritten) {
    launch(0);
    engine::Prefs::setInt("COIN_DATA", 12);
    main->level = 3;
    wallet->coin = 4;
    std::vector<engine::FileCommit::Stage> stages;
    // This hook does not throw; it only records the stages that the commit passes.
    db->setCommitInterruption([&](engine::FileCommit::Stage s) { stages.push_back(s); });
    db->saveGame();
    // One commit of three files: a journal was written.
    EXPECT_EQ(stages, (std::vector<engine::FileCommit::Stage>{engine::FileCommit::Stage::TemporariesWritten,
                                                              engine::FileCommit::Stage::JournalWritten,
                                                              engine::FileCommit::Stage::OneRenamed}));
    // The preferences are the third file of the commit beside DataSO and WalletData, so nothing is
    // left pending.
    EXPECT_FALSE(rt->module<engine::PrefsStore>().hasPendingChanges());
    EXPECT_EQ(engine::json::parse(readFile(data.path() / "prefs.json"))["int"]["COIN_DATA"],
              engine::Value(12));
    // An unchanged asset is not written again: the marker put in its place stays.
    data.write("savedata/TuftData_2.sdata", SaveFileFormat::encode(R"({"cut":[5]})"));
    stages.clear();
    wallet->coin = 5;
    db->saveGame();
    // One file, in a commit of its own: the first save's journal is still there until this one
    // has flushed, so it goes through a journal too.
    EXPECT_EQ(stages.size(), 3u);
    // The list in memory is empty, so writing the asset again would have replaced this with
    // {"cut":[]}.
    EXPECT_EQ(saved("TuftData_2.sdata"), R"({"cut":[5]})");
    EXPECT_EQ(saved("WalletData_1.sdata"), R"({"coin":5,"trail":""})");
}

TEST_F(DatabaseTest, TheNextLaunchCompletesAnInterruptedSaveAndRemovesStrayTemporaryFiles) {
    const struct {
        engine::FileCommit::Stage stage;
        int coin;  // what the next launch loads
    } cases[] = {
        {engine::FileCommit::Stage::TemporariesWritten, 1},
        {engine::FileCommit::Stage::JournalWritten, 2},
        {engine::FileCommit::Stage::OneRenamed, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        // Journals lie in the data folder itself and not in savedata, so the whole folder is
        // cleared between cases.
        fs::remove_all(data.path());
        fs::create_directories(data.path());
        launch(0);
        wallet->coin = 1;
        main->level = 1;
        db->saveGame();
        wallet->coin = 2;
        main->level = 2;
        // The crash: the commit stops here and nothing is cleaned up.
        db->setCommitInterruption([&](engine::FileCommit::Stage s) {
            // The journal decides the outcome. Stopped before it is written, the save is dropped
            // and the next launch loads 1; stopped at or after that stage, the launch finishes the
            // save and loads 2.
            if (s == c.stage) {
                // This file belongs to no commit, so its absence from the list below shows that
                // the launch also clears temporary files it finds in the folder.
                data.write("savedata/Other.sdata.tmp", "a stray temporary file");
                throw std::runtime_error("killed");
            }
        });
        db->saveGame();
        launch(0);
        EXPECT_EQ(wallet->coin, c.coin);
        // Both assets must come from the same save; a mix of 1 and 2 would mean that it was
        // applied in part.
        EXPECT_EQ(main->level, c.coin);
        EXPECT_EQ(files(),
                  (std::vector<std::string>{"DataSO_0.sdata", "TuftData_2.sdata", "WalletData_1.sdata"}));
        EXPECT_TRUE(engine::FileCommit::journalsIn(data.path()).empty());
    }
}

TEST_F(DatabaseTest, VersionOperationsNeedTheDataSOFirst) {
    // Puts WalletData at the head of the list, where the store looks for its DataSO.
    mainFirst = false;
    launch(0);
    const std::string fault = "[Database::getDatabaseSO] DataSO could not be found!";
    auto faultOf = [&](auto&& op) {
        try {
            op();
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        // Turns a call that does not throw into a text that differs from the expected one, so the
        // failure is readable.
        return std::string("(no error)");
    };
    EXPECT_EQ(faultOf([&] { (void)db->getDatabaseSO(); }), fault);
    EXPECT_EQ(faultOf([&] { (void)db->getDBVersion(); }), fault);
    EXPECT_EQ(faultOf([&] { db->setDBVersion(3); }), fault);

    // With a saved version the check needs the current one, and the creation step stops there.
    writeSaved("DataSO_0.sdata", R"({"version":3})");
    launch(0);
    // The fault ends up in the log and does not leave launch(), and the message that closes a
    // completed creation step is absent.
    EXPECT_EQ(log->texts(LogLevel::Error), (std::vector<std::string>{fault}));
    EXPECT_FALSE(log->contains("[Database::Awake] Database is working on Device Mode."));
}

TEST(DatabaseSceneTest, AnAuthoredStoreLoadsAtTheNextLaunchWhatItSavedAtThisOne) {
    TempDir assets, data;
    assets.write("templates/Migrations.json", kMigrationsTemplate);
    assets.write("data/DataSO.json", R"({"type":"DataSO","fields":{"level":1,"version":3}})");
    assets.write("data/WalletData.json", R"({"type":"WalletData","fields":{"coin":3}})");
    // The two assets are referenced once without and once with the file extension, and both forms
    // must resolve.
    const std::string scene = R"({"objects":[
      {"id":1,"name":"Database","components":[{"type":"Database","id":2,"fields":{
        "_saveData":[{"$asset":"data/DataSO"},{"$asset":"data/WalletData.json"}],
        "_resetGameAtLaunch":true,"_migrationManager":{"$ref":4}}}]},
      {"id":3,"name":"DBMigrationManager","components":[{"type":"DBMigrationManager","id":4,
        "fields":{"_versionPrefab":{"$asset":"templates/Migrations"}}}]}]})";
    engine::RuntimeOptions o;
    o.assetsDir = assets.path();
    o.dataDir = data.path();
    // Both rounds use the same data folder but a new runtime, so only files can carry a value from
    // one to the next.
    for (int launchNo = 0; launchNo < 2; ++launchNo) {
        engine::Runtime rt(o);
        LogCapture log;
        // Loading from text does not start the asset database that resolves the scene's asset references.
        (void)engine::AssetDatabase::current();
        engine::Scenes::loadFromText(scene, "scenes/Bootstrap.json");
        rt.tick(1.0f / 60);
        Telvo::BaseDatabase* store = Database::instance();
        ASSERT_NE(store, nullptr) << ::testing::PrintToString(log.texts());
        EXPECT_TRUE(store->resetGameAtLaunch());
        EXPECT_FALSE(store->disableDBLoad());
        EXPECT_NE(store->migrationManager(), nullptr);
        auto* w = engine::Resources::load<WalletData>("data/WalletData");
        ASSERT_EQ(store->saveData().size(), 2u);
        // The store holds the very object that Resources returns, so the change to w below is what
        // it saves.
        EXPECT_EQ(store->saveData()[1].get(), w);
        if (launchNo == 0) {
            EXPECT_EQ(w->coin, 10);  // first launch: reset
            w->coin = 77;
            store->saveGame();
        } else {
            // The scene turns on _resetGameAtLaunch, and still the saved 77 is expected here and
            // not the 10 of a reset.
            EXPECT_EQ(w->coin, 77);
        }
    }
}

}  // namespace database_test
