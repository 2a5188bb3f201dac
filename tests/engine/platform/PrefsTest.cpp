/*
 * Checks that values set through Prefs reach prefs.json and come back, when they are written, and
 * what happens if the file cannot be read or written. The fixture tests use one Runtime on
 * dataDir: they set values, then step, save, quit, relaunch or destroy the runtime, and look at
 * the file itself through onDisk. Tests of damaged files and failing writes build a second Runtime
 * on a folder of their own, and Prefs calls go to that one while it lives. LogCapture is created
 * before that Runtime so that errors from loading are caught as well.
 */
#include "engine/platform/FileSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/PrefsStore.h"
#include "engine/reflect/Json.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace engine;
using testing_support::readFile;
using testing_support::RuntimeTest;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Sorted because directory_iterator promises no order, and callers compare the whole list.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class PrefsTest : public RuntimeTest {
protected:
    fs::path file() const { return dataDir.path() / "prefs.json"; }
    // Ends this runtime (its last flush included) and starts a fresh one on the same folder.
    void relaunch() {
        // The old runtime has to go first, since its teardown writes the pending changes.
        // Assigning over rt would build the new runtime before the old one had flushed.
        rt.reset();
        RuntimeOptions o;
        o.dataDir = dataDir.path();
        rt = std::make_unique<Runtime>(o);
        rt->createScene("Test");
    }
    // The value of `key` in section `section` of the file as it is on disk now.
    Value onDisk(const char* section, const char* key) const {
        // Before the first flush there is no file; a default Value lets the caller's comparison
        // fail normally instead of a read error ending the test.
        if (!fs::exists(file())) return {};
        return json::parse(readFile(file()))[section][key];
    }
};

TEST_F(PrefsTest, ValuesSurviveARelaunchWithTheirKinds) {
    // This is the lowest 32-bit int. It is written as a subtraction because 2147483648 does not
    // fit an int literal, so the minus sign would apply to a wider type.
    Prefs::setInt("COIN_DATA", -2147483647 - 1);
    Prefs::setInt("Level_Reset", 1);
    Prefs::setFloat("volume", 2.0f);  // written "2": must come back a float
    Prefs::setFloat("fine", 0.1f);
    Prefs::setString("name", "Zoë \"quoted\"\n\tline");
    Prefs::setString("empty", "");
    relaunch();
    EXPECT_EQ(Prefs::getInt("COIN_DATA"), -2147483647 - 1);
    EXPECT_EQ(Prefs::getInt("Level_Reset"), 1);
    EXPECT_EQ(Prefs::getFloat("volume"), 2.0f);
    EXPECT_EQ(Prefs::getFloat("fine"), 0.1f);
    // The default comes back because the stored 2 was reloaded as a float. Kinds are kept apart,
    // so it cannot be read as an int.
    EXPECT_EQ(Prefs::getInt("volume", -5), -5);
    EXPECT_EQ(Prefs::getString("name"), "Zoë \"quoted\"\n\tline");
    EXPECT_TRUE(Prefs::hasKey("empty"));
    EXPECT_EQ(Prefs::getString("empty", "x"), "");
}

TEST_F(PrefsTest, AKeyOfAnotherKindOrNoKeyReadsAsTheDefault) {
    Prefs::setInt("i", 7);
    Prefs::setFloat("f", 1.5f);
    Prefs::setString("s", "12");
    // Nothing is converted between kinds: the string "12" does not read as 12, and the int 7 does
    // not read as 7.0.
    EXPECT_EQ(Prefs::getInt("s", -1), -1);
    EXPECT_EQ(Prefs::getInt("f", -1), -1);
    EXPECT_EQ(Prefs::getString("i", "d"), "d");
    EXPECT_EQ(Prefs::getFloat("i", 9.0f), 9.0f);
    EXPECT_EQ(Prefs::getInt("missing"), 0);
    EXPECT_EQ(Prefs::getString("missing"), "");
    Prefs::setString("i", "now text");  // a set replaces the kind
    EXPECT_EQ(Prefs::getInt("i", -1), -1);
    EXPECT_EQ(Prefs::getString("i"), "now text");
}

TEST_F(PrefsTest, DeletedKeysStayDeletedAfterARelaunch) {
    Prefs::setInt("a", 1);
    Prefs::setInt("b", 2);
    Prefs::setString("c", "3");
    // Saving first puts the key on disk, so the deletion below has to change the file and not just
    // memory.
    Prefs::save();
    Prefs::deleteKey("a");
    // Deleting a key that does not exist is allowed and does not throw.
    Prefs::deleteKey("never there");
    relaunch();
    EXPECT_FALSE(Prefs::hasKey("a"));
    EXPECT_EQ(Prefs::getInt("b"), 2);
    Prefs::deleteAll();
    relaunch();
    EXPECT_FALSE(Prefs::hasKey("b"));
    EXPECT_FALSE(Prefs::hasKey("c"));
}

TEST_F(PrefsTest, FlushesAtFrameEndAtMostOncePerSecondOfRealTime) {
    Prefs::setInt("COIN_DATA", 1);
    EXPECT_FALSE(fs::exists(file()));  // a write alone touches memory only
    frames(1);
    EXPECT_EQ(onDisk("int", "COIN_DATA"), Value(1));

    Prefs::setInt("COIN_DATA", 2);
    // This frame falls inside the window opened by the first flush, so the new value stays
    // pending.
    frames(1);
    EXPECT_EQ(onDisk("int", "COIN_DATA"), Value(1)) << "second flush within the same second";
    frames(50, 1.0f / 60.0f);  // 51/60 s after the first flush
    EXPECT_EQ(onDisk("int", "COIN_DATA"), Value(1));
    // 51 and 10 frames make 61/60 s since the first flush, just over the limit. The earlier check
    // at 51/60 s was still under it.
    frames(10, 1.0f / 60.0f);  // past one second: the pending change goes out without a new write
    EXPECT_EQ(onDisk("int", "COIN_DATA"), Value(2));

    // Frames without changes write nothing.
    fs::remove(file());
    // The file was just removed, so a needless write would show up by bringing it back.
    frames(120);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(rt->module<PrefsStore>().hasPendingChanges());
}

TEST_F(PrefsTest, SaveWritesAtOnceAndLeavesOnlyTheFile) {
    // A leftover temporary file must not stop the save, and it must be gone afterwards, as the
    // folder listing below checks.
    dataDir.write("prefs.json.tmp", "left by a crash");
    Prefs::setInt("a", 1);
    // This flush opens the one-second window, so the save that follows has something to override.
    frames(1);
    Prefs::setInt("a", 2);
    Prefs::save();  // within the throttle window, still written
    EXPECT_EQ(onDisk("int", "a"), Value(2));
    EXPECT_EQ(filesIn(dataDir.path()), (std::vector<std::string>{"prefs.json"}));
}

TEST_F(PrefsTest, PendingChangesReachTheFileWhenTheRuntimeGoes) {
    Prefs::setString("s", "kept");
    // No frame or save has run since the set, so only the teardown of the runtime can have written
    // the value.
    rt.reset();
    EXPECT_EQ(onDisk("string", "s"), Value("kept"));
}

struct WritesOnQuit : Component {
    // Sets a value while the quit is under way, so it is kept only if the last flush comes after
    // the components' quit callbacks.
    void onApplicationQuit() override { Prefs::setInt("quit", 1); }
};

TEST_F(PrefsTest, QuittingWritesChangesMadeBeforeAndDuringQuit) {
    createObject("q").addComponent<WritesOnQuit>();
    Prefs::setInt("early", 1);
    frames(1);
    Prefs::setInt("early", 2);  // inside the throttle window
    // The final write has to ignore the window opened by the frame above, or the file would still
    // hold 1 for "early".
    Application::quit();
    frames(1);
    ASSERT_TRUE(rt->hasQuit());
    EXPECT_EQ(onDisk("int", "early"), Value(2));
    EXPECT_EQ(onDisk("int", "quit"), Value(1));
}

// One damaged file and what its report must contain. The suffix in keptAs tells the groups apart:
// corrupt for content that is no JSON object, newer for a higher version, invalid for JSON whose
// version or values do not fit.
struct CorruptCase {
    const char* label;
    const char* content;
    const char* fault;   // part of the logged message
    const char* keptAs;  // the file the original is kept as
};

TEST_F(PrefsTest, ADamagedFileIsReportedKeptAsideAndNeverOverwritten) {
    // A file that is not preferences at all is moved aside, as is one from a newer build; a file
    // with values that do not fit loads the others and is copied aside as it was.
    const CorruptCase cases[] = {
        {"not JSON", "{\"version\": 1, \"int\": {", "malformed JSON", "prefs.json.corrupt-2"},
        {"empty file", "", "malformed JSON", "prefs.json.corrupt-2"},
        {"array at the top", "[1, 2]", "not a JSON object", "prefs.json.corrupt-2"},
        {"NUL byte", std::string_view("{\"version\": 1}\0{}", 17).data(), "NUL byte", "prefs.json.corrupt-2"},
        {"future version", R"({"version": 7, "int": {"COIN_DATA": 9}})", "newer build (version 7",
         "prefs.json.newer-1"},
        {"no version", R"({"int": {"a": 1}})", "\"version\"", "prefs.json.invalid-1"},
        {"text in int", R"({"version": 1, "int": {"COIN_DATA": "lots"}})", "COIN_DATA",
         "prefs.json.invalid-1"},
        {"int too large", R"({"version": 1, "int": {"COIN_DATA": 4294967296}})", "32-bit",
         "prefs.json.invalid-1"},
        {"fraction in int", R"({"version": 1, "int": {"COIN_DATA": 5.5}})", "COIN_DATA",
         "prefs.json.invalid-1"},
        {"number in string", R"({"version": 1, "string": {"name": 5}})", "name", "prefs.json.invalid-1"},
        {"huge float", R"({"version": 1, "float": {"volume": 1e39}})", "volume", "prefs.json.invalid-1"},
        {"section not an object", R"({"version": 1, "float": [1.5]})", "\"float\"", "prefs.json.invalid-1"},
        {"unknown section", R"({"version": 1, "bool": {"x": true}})", "\"bool\"", "prefs.json.invalid-1"},
    };
    // Two of the values are chosen for range: 4294967296 is 2 to the power 32, beyond a 32-bit
    // int, and 1e39 is beyond the largest float, about 3.4e38.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A string built from a const char* stops at the first NUL and would keep only the 14
        // bytes before it. This case is therefore rebuilt with its full length of 17.
        const std::string content = std::string(c.label) == "NUL byte"
                                        ? std::string("{\"version\": 1}\0{}", 17)
                                        : std::string(c.content);
        TempDir dir;
        dir.write("prefs.json", content);
        // Takes number 1 of the corrupt names, so those cases must be kept as corrupt-2. The other
        // suffixes are still free and start at 1.
        dir.write("prefs.json.corrupt-1", "an older damaged file");
        RuntimeOptions o;
        o.dataDir = dir.path();
        LogCapture log;
        {
            // The inner block ends this runtime before the files are read below, so its last flush
            // has already written "fresh".
            Runtime local(o);
            EXPECT_FALSE(Prefs::hasKey("COIN_DATA"));
            // Had the Prefs calls gone to the fixture's runtime, it would have a PrefsStore by
            // now.
            EXPECT_EQ(rt->findModule<PrefsStore>(), nullptr);  // the other runtime was left alone
            Prefs::setInt("fresh", 1);
        }
        const auto errors = log.texts(LogLevel::Error);
        // Each damaged file gives exactly one error, which names the file, the fault and the kept
        // copy together.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("[PrefsStore::load]"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find((dir.path() / "prefs.json").string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.keptAs), std::string::npos) << errors[0];
        EXPECT_EQ(readFile(dir.path() / "prefs.json.corrupt-1"), "an older damaged file");
        // The kept file must match the original byte for byte, so nothing is lost even where some
        // values were loaded from it.
        EXPECT_EQ(readFile(dir.path() / c.keptAs), content);
        // A damaged file does not stop later saves: prefs.json is valid again and holds the new
        // value.
        EXPECT_EQ(json::parse(readFile(dir.path() / "prefs.json"))["int"]["fresh"], Value(1));
    }
}

TEST_F(PrefsTest, OneValueThatDoesNotFitCostsOnlyItsOwnKey) {
    TempDir dir;
    dir.write("prefs.json",
              R"({"version": 1, "int": {"COIN_DATA": 5.0, "Level_Reset": "yes", "Body_Part_Cost3": 40},)"
              R"( "string": {"name": "kept"}})");
    RuntimeOptions o;
    o.dataDir = dir.path();
    LogCapture log;
    Runtime local(o);
    // 5.0 is accepted because its value is whole, while the 5.5 in the table above is refused.
    EXPECT_EQ(Prefs::getInt("COIN_DATA"), 5);  // an integral number written with a fraction
    EXPECT_FALSE(Prefs::hasKey("Level_Reset"));
    EXPECT_EQ(Prefs::getInt("Body_Part_Cost3"), 40);
    EXPECT_EQ(Prefs::getString("name"), "kept");
    EXPECT_EQ(log.countContaining("Level_Reset"), 1);
}

TEST_F(PrefsTest, FilesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
    const struct {
        const char* label;
        // Returns void because ASSERT_EQ, used in the FIFO case, contains a plain return and
        // compiles only in such a function.
        std::function<void(const fs::path&)> make;
        const char* fault;
    } cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "a character device"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // The odd entry takes the place of prefs.json before the runtime exists, so loading meets
        // it first. Opening the FIFO in the usual way would wait for a writer, and reading
        // /dev/zero would never reach an end.
        c.make(dir.path() / "prefs.json");
        RuntimeOptions o;
        o.dataDir = dir.path();
        LogCapture log;
        Runtime local(o);
        EXPECT_FALSE(Prefs::hasKey("COIN_DATA"));
        ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
        EXPECT_NE(log.texts(LogLevel::Error)[0].find(c.fault), std::string::npos)
            << log.texts(LogLevel::Error)[0];
    }
}

TEST_F(PrefsTest, AFailedWriteIsLoggedAndRetried) {
    TempDir dir;
    dir.write("blocker", "a file where the data folder should be");
    RuntimeOptions o;
    // The path leads through a regular file, so the data folder cannot be created while "blocker"
    // exists.
    o.dataDir = dir.path() / "blocker" / "data";
    LogCapture log;
    Runtime local(o);
    Prefs::setInt("a", 1);
    local.step(1);
    EXPECT_EQ(log.countContaining("[PrefsStore::flush] preferences could not be saved"), 1);
    // A failed flush must leave the change marked as pending; if it were cleared, nothing would
    // trigger another attempt.
    EXPECT_TRUE(local.module<PrefsStore>().hasPendingChanges());
    EXPECT_EQ(Prefs::getInt("a"), 1);  // memory keeps the value

    fs::remove(dir.path() / "blocker");  // the folder can be made now
    // No value is set before these frames, so what gets written is the change left over from the
    // failed flush. The data folder is created on the way.
    local.step(70);
    EXPECT_FALSE(local.module<PrefsStore>().hasPendingChanges());
    EXPECT_EQ(json::parse(readFile(o.dataDir / "prefs.json"))["int"]["a"], Value(1));
}

TEST_F(PrefsTest, AFailedReplaceLeavesTheSavedFileWhole) {
    Prefs::setInt("a", 1);
    Prefs::save();
    const std::string saved = readFile(file());
    fs::create_directory(dataDir.path() / "prefs.json.tmp");  // the temporary file cannot be made
    LogCapture log;
    Prefs::setInt("a", 2);
    Prefs::save();
    // The error names the temporary file, since the save fails there, before prefs.json is
    // replaced.
    EXPECT_EQ(log.countContaining("prefs.json.tmp"), 1);
    // Compares the whole text, so the file must still hold 1 for "a" and must not be cut short.
    EXPECT_EQ(readFile(file()), saved);
}

TEST_F(PrefsTest, ValuesTheFileCannotHoldAreRefused) {
    // JSON has no way to write NaN or infinity, so they are refused when set and not later, when
    // the file is written.
    EXPECT_THROW(Prefs::setFloat("f", std::nanf("")), std::invalid_argument);
    EXPECT_THROW(Prefs::setFloat("f", INFINITY), std::invalid_argument);
    // The first byte opens a two-byte UTF-8 sequence, but the second is a plain "(" and cannot
    // continue it. Keys are checked in the same way as values.
    EXPECT_THROW(Prefs::setString("s", "\xC3\x28"), std::invalid_argument);
    EXPECT_THROW(Prefs::setInt("\xFF", 1), std::invalid_argument);
    try {
        Prefs::setString("s", "\xED\xA0\x80");  // an encoded surrogate
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).rfind("[Prefs::setString]", 0), 0u) << e.what();
    }
    // A refused set leaves no trace in memory either, so the key does not exist afterwards.
    EXPECT_FALSE(Prefs::hasKey("f"));
    EXPECT_FALSE(Prefs::hasKey("s"));
}

// A Runtime with default options has no data folder. Prefs still works there, and the notice
// appears once, not once per frame or call.
TEST(PrefsWithoutDataFolder, KeepsValuesInMemory) {
    LogCapture log;
    Runtime local;
    Prefs::setInt("a", 3);
    local.step(2);
    EXPECT_EQ(Prefs::getInt("a"), 3);
    EXPECT_EQ(log.countContaining("kept in memory only"), 1);
}

}  // namespace
