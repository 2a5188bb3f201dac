#include "engine/platform/FileCommit.h"

#include "engine/platform/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

using namespace engine;
using testing_support::readFile;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Crash : std::runtime_error {
    Crash() : std::runtime_error("crash") {}
};

// Two files in two folders, as a save with its preferences.
void stageBoth(FileCommit& c, const std::string& content) {
    c.add("savedata/A.sdata", "A " + content);
    c.add("prefs.json", "P " + content);
}

TEST(FileCommitTest, ReplacesEveryFileAndLeavesNothingElse) {
    TempDir dir;
    dir.write("prefs.json", "P old");
    FileCommit c(dir.path());
    stageBoth(c, "new");
    c.add("savedata/B.sdata", "B new");
    c.commit();
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"prefs.json", "savedata/A.sdata", "savedata/B.sdata"}));
    EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P new");
    EXPECT_EQ(readFile(dir.path() / "savedata/B.sdata"), "B new");
}

TEST(FileCommitTest, ACrashAtAnyStageLeavesAllOldOrAllNewAfterRecovery) {
    const struct {
        FileCommit::Stage stage;
        const char* expected;
    } cases[] = {
        {FileCommit::Stage::TemporariesWritten, "old"},
        {FileCommit::Stage::JournalWritten, "new"},
        {FileCommit::Stage::OneRenamed, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        TempDir dir;
        {
            FileCommit first(dir.path());
            stageBoth(first, "old");
            first.commit();
        }
        FileCommit next(dir.path());
        stageBoth(next, "new");
        // Not cleaned up: the process is gone at that moment.
        next.setInterruption([&](FileCommit::Stage s) {
            if (s == c.stage) throw Crash();
        });
        // The interruption before the journal is the one failure the commit itself cleans up.
        EXPECT_THROW(next.commit(), std::runtime_error);
        const auto r = FileCommit::recover(dir.path(), {"savedata"});
        EXPECT_EQ(r.journalFound, c.stage != FileCommit::Stage::TemporariesWritten);
        EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), std::string("A ") + c.expected);
        EXPECT_EQ(readFile(dir.path() / "prefs.json"), std::string("P ") + c.expected);
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"prefs.json", "savedata/A.sdata"}));
    }
}

TEST(FileCommitTest, RecoveryKeepsTheOldFilesWhenTheJournalIsTornOrTheTemporariesAreNotItsOwn) {
    const struct {
        const char* label;
        std::string journal;
        std::string temporaryA;
    } cases[] = {
        {"journal torn while written", "trimlands-commit 1\n5 0123456789abcdef savedata/A.s", "A new"},
        {"journal of another save", "", "A newer, unfinished"},
        {"journal naming a path outside", "", "A new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("savedata/A.sdata", "A old");
        dir.write("prefs.json", "P old");
        std::string journal = c.journal;
        if (journal.empty()) {
            // A complete journal, for contents other than those of the temporary files.
            const std::string target =
                std::string(c.label) == "journal naming a path outside" ? "../A.sdata" : "savedata/A.sdata";
            std::string body = "trimlands-commit 1\n";
            body += std::to_string(5) + " " + fmt::format("{0:016x}", FileCommit::hashOf("A new")) + " " +
                    target + "\n";
            journal = body + fmt::format("end {0:016x}\n", FileCommit::hashOf(body));
        }
        dir.write(FileCommit::kJournalName, journal);
        dir.write("savedata/A.sdata.tmp", c.temporaryA);
        dir.write("prefs.json.tmp", "P stray");
        const auto r = FileCommit::recover(dir.path(), {"savedata"});
        EXPECT_TRUE(r.journalFound);
        EXPECT_EQ(r.rolledForward, 0);
        EXPECT_EQ(r.temporariesRemoved, 2);
        EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), "A old");
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"prefs.json", "savedata/A.sdata"}));
    }
}

TEST(FileCommitTest, NothingIsReplacedWhenOneTargetCannotBe) {
    TempDir dir;
    dir.write("savedata/A.sdata", "A old");
    fs::create_directories(dir.path() / "prefs.json" / "in-the-way");
    FileCommit c(dir.path());
    stageBoth(c, "new");
    try {
        c.commit();
        ADD_FAILURE() << "committed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("prefs.json is a folder, not a regular file"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), "A old");
    EXPECT_FALSE(fs::exists(dir.path() / "savedata/A.sdata.tmp"));
    EXPECT_THROW(c.add("../outside", "x"), std::invalid_argument);
    EXPECT_THROW(c.add("/etc/passwd", "x"), std::invalid_argument);
}

}  // namespace
