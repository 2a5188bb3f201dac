#include "engine/platform/FileCommit.h"

#include "engine/platform/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include <sys/stat.h>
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

// A complete journal naming `files` (path, bytes), as a commit writes it.
std::string journalFor(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string body = "trimlands-commit 1\n";
    for (const auto& [path, bytes] : files)
        body += fmt::format("{0} {1:016x} {2}\n", bytes.size(), FileCommit::hashOf(bytes), path);
    return body + fmt::format("end {0:016x}\n", FileCommit::hashOf(body));
}

// The journal of a finished commit stays until the next one has flushed; that one removes it.
TEST(FileCommitTest, FlushesOnceWhateverTheNumberOfFiles) {
    for (int n : {2, 5, 20}) {
        SCOPED_TRACE(n);
        TempDir dir;
        FileCommit c(dir.path());
        for (int i = 0; i < n; ++i) c.add(fmt::format("savedata/F{0}.sdata", i), fmt::format("file {0}", i));
        c.add("prefs.json", "P");
        auto before = FileSystem::flushCount();
        c.commit();
        EXPECT_EQ(FileSystem::flushCount() - before, 1u);
        EXPECT_EQ(readFile(dir.path() / fmt::format("savedata/F{0}.sdata", n - 1)), fmt::format("file {0}", n - 1));
        FileCommit next(dir.path());
        next.add("prefs.json", "P 2");  // one file, but the first commit's journal is still there
        before = FileSystem::flushCount();
        next.commit();
        EXPECT_EQ(FileSystem::flushCount() - before, 1u);
        EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P 2");
        const auto journals = FileCommit::journalsIn(dir.path());
        ASSERT_EQ(journals.size(), 1u);
        EXPECT_EQ(journals[0].path.filename(), "commit.journal-2.durable");
    }
}

// A power cut can keep the journal and lose a temporary file written before it (nothing orders
// them before the flush), or bring back a journal whose removal never reached the disk. A journal
// marked durable had its flush finish: a file of it that is not there is one a later write
// replaced, and the rest is still rolled forward. Journals of older builds ("commit.journal",
// "<file>.tmp") are read as before.
TEST(FileCommitTest, RecoveryRollsForwardOnlyWhenEveryFileOfTheJournalIsThere) {
    const struct {
        const char* label;
        const char* temporaryA;  // nullptr: none
        const char* temporaryP;
        const char* fileA;       // the file in place
        const char* expectedA;
        const char* expectedP;
        bool durable;
    } cases[] = {
        {"both temporaries there", "A new", "P new", "A old", "A new", "P new", false},
        {"one renamed already", nullptr, "P new", "A new", "A new", "P new", false},
        {"one temporary lost", nullptr, "P new", "A old", "A old", "P old", false},
        {"one temporary torn", "A n", "P new", "A old", "A old", "P old", false},
        {"stale journal, a later save replaced A", nullptr, "P new", "A later", "A later", "P old", false},
        {"durable, one renamed already", nullptr, "P new", "A new", "A new", "P new", true},
        {"durable, a later write replaced A", nullptr, "P new", "A later", "A later", "P new", true},
        {"durable, everything in place", nullptr, nullptr, "A new", "A new", "P old", true},
    };
    const struct {
        const char* journal;
        const char* temporarySuffix;
    } forms[] = {{"commit.journal", ".tmp"}, {"commit.journal-3", ".c3.tmp"}};
    for (const auto& f : forms)
        for (const auto& c : cases) {
            if (c.durable && std::string(f.journal) == FileCommit::kJournalName) continue;
            SCOPED_TRACE(std::string(f.journal) + ": " + c.label);
            TempDir dir;
            dir.write("savedata/A.sdata", c.fileA);
            dir.write("prefs.json", "P old");
            dir.write(std::string(f.journal) + (c.durable ? ".durable" : ""),
                      journalFor({{"savedata/A.sdata", "A new"}, {"prefs.json", "P new"}}));
            if (c.temporaryA) dir.write(std::string("savedata/A.sdata") + f.temporarySuffix, c.temporaryA);
            if (c.temporaryP) dir.write(std::string("prefs.json") + f.temporarySuffix, c.temporaryP);
            const auto r = FileCommit::recover(dir.path(), {"savedata"});
            EXPECT_TRUE(r.journalFound);
            EXPECT_FALSE(r.journalDamaged);
            EXPECT_EQ(r.journalNotDurable, !c.durable && std::string(c.expectedP) == "P old");
            EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), c.expectedA);
            EXPECT_EQ(readFile(dir.path() / "prefs.json"), c.expectedP);
            EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"prefs.json", "savedata/A.sdata"}));
        }
}

// Two journals after a power cut: that of the last finished commit, whose removal did not reach
// the disk, and that of the one in flight. They are rolled forward oldest first, each with its own
// temporary files only.
TEST(FileCommitTest, RecoveryOfTwoJournalsLetsTheNewerWin) {
    const struct {
        const char* label;
        const char* temporaryA2;  // the newer commit's temporary file; nullptr: none
        const char* fileA;
        const char* expectedA;
        const char* expectedP;
    } cases[] = {
        {"the newer one complete", "A 2", "A 1", "A 2", "P 2"},
        {"the newer one lost a temporary file", nullptr, "A 1", "A 1", "P 1"},
        {"the newer one renamed A already", nullptr, "A 2", "A 2", "P 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("savedata/A.sdata", c.fileA);
        dir.write("prefs.json", "P 0");
        // The first commit had renamed A, but not P.
        dir.write("commit.journal-1.durable", journalFor({{"savedata/A.sdata", "A 1"}, {"prefs.json", "P 1"}}));
        dir.write("prefs.json.c1.tmp", "P 1");
        dir.write("commit.journal-2", journalFor({{"savedata/A.sdata", "A 2"}, {"prefs.json", "P 2"}}));
        dir.write("prefs.json.c2.tmp", "P 2");
        if (c.temporaryA2) dir.write("savedata/A.sdata.c2.tmp", c.temporaryA2);
        FileCommit::recover(dir.path(), {"savedata"});
        EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), c.expectedA);
        EXPECT_EQ(readFile(dir.path() / "prefs.json"), c.expectedP);
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"prefs.json", "savedata/A.sdata"}));
    }
}

TEST(FileCommitTest, ReplacesEveryFileAndLeavesNothingElse) {
    TempDir dir;
    dir.write("prefs.json", "P old");
    FileCommit c(dir.path());
    stageBoth(c, "new");
    c.add("savedata/B.sdata", "B new");
    c.commit();
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"commit.journal-1.durable", "prefs.json",
                                                             "savedata/A.sdata", "savedata/B.sdata"}));
    EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P new");
    EXPECT_EQ(readFile(dir.path() / "savedata/B.sdata"), "B new");
    // The next start-up removes the journal and changes nothing.
    const auto r = FileCommit::recover(dir.path(), {"savedata"});
    EXPECT_TRUE(r.journalFound);
    EXPECT_EQ(r.rolledForward, 0);
    EXPECT_FALSE(r.journalNotDurable || r.journalDamaged);
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"prefs.json", "savedata/A.sdata", "savedata/B.sdata"}));
}

// What a power cut can lose of a finished commit: its temporary files and renames are never
// flushed, only its journal is. The journal holds the bytes, so recovery puts every file in place
// from it, also those of the commit before (handed on into the last journal), but leaves a file
// that something other than a commit put there afterwards, whatever its time says: its clock may
// have been set back, or the write may have come within the same tick as the commit.
TEST(FileCommitTest, RecoveryPutsInPlaceFromTheJournalWhatAPowerCutLost) {
    enum class After { RenameLost, BytesLost, Gone, WrittenInPlace, WrittenLater, WrittenLaterClockBack };
    const struct {
        const char* label;
        After after;
        const char* expectedA;
    } cases[] = {
        {"A's rename of the first commit lost: the file before it is back", After::RenameLost, "A 1"},
        {"the bytes of the file the first commit made lost", After::BytesLost, "A 1"},
        {"A gone", After::Gone, "A 1"},
        {"A written over in place after the commits", After::WrittenInPlace, "A later"},
        {"A replaced after the commits", After::WrittenLater, "A later"},
        {"A replaced after the commits, the clock set back since", After::WrittenLaterClockBack, "A later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const fs::path a = dir.path() / "savedata/A.sdata";
        dir.write("savedata/A.sdata", "A 0");
        fs::create_hard_link(a, dir.path() / "A.before");  // keeps the file the first commit replaces
        FileCommit first(dir.path());
        stageBoth(first, "1");
        first.commit();
        FileCommit second(dir.path());  // replaces P only: A is handed on
        second.add("prefs.json", "P 2");
        second.add("savedata/B.sdata", "B 2");
        second.setInterruption([](FileCommit::Stage s) {
            if (s == FileCommit::Stage::OneRenamed) throw Crash();
        });
        EXPECT_THROW(second.commit(), std::runtime_error);
        // The cut: B's temporary file never reached the disk, A is as the case says.
        fs::remove(dir.path() / "savedata/B.sdata.c2.tmp");
        switch (c.after) {
            case After::RenameLost:
                fs::rename(dir.path() / "A.before", a);
                break;
            case After::BytesLost: {
                // The same file, its end lost; a power cut leaves its time as it was.
                const auto written = fs::last_write_time(a);
                fs::resize_file(a, 2);
                fs::last_write_time(a, written);
                break;
            }
            case After::WrittenInPlace:
                dir.write("savedata/A.sdata", "A later");
                break;
            case After::Gone:
                fs::remove(a);
                break;
            case After::WrittenLater:
            case After::WrittenLaterClockBack:
                FileSystem::writeAtomic(a, "A later");
                if (c.after == After::WrittenLaterClockBack)
                    fs::last_write_time(a, fs::last_write_time(dir.path() / "commit.journal-2.durable") -
                                               std::chrono::seconds(60));
                break;
        }
        fs::remove(dir.path() / "A.before");
        const auto r = FileCommit::recover(dir.path(), {"savedata"});
        EXPECT_TRUE(r.journalFound);
        EXPECT_FALSE(r.journalDamaged || r.journalNotDurable);
        EXPECT_EQ(readFile(a), c.expectedA);
        EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P 2");
        EXPECT_EQ(readFile(dir.path() / "savedata/B.sdata"), "B 2");
        EXPECT_EQ(filesIn(dir.path()),
                  (std::vector<std::string>{"prefs.json", "savedata/A.sdata", "savedata/B.sdata"}));
    }
}

// A commit that stopped during its renames (in this process) is completed by the next one before
// it writes anything, also after a recovery made the journals' numbers start again.
TEST(FileCommitTest, TheNextCommitCompletesOneThatStoppedDuringItsRenames) {
    TempDir dir;
    {
        FileCommit c(dir.path());
        stageBoth(c, "1");
        c.commit();
    }
    FileCommit::recover(dir.path(), {"savedata"});  // the journal goes: the next is number 1 again
    FileCommit stopped(dir.path());
    stageBoth(stopped, "2");
    stopped.add("savedata/B.sdata", "B 2");
    stopped.setInterruption([](FileCommit::Stage s) {
        if (s == FileCommit::Stage::OneRenamed) throw Crash();
    });
    EXPECT_THROW(stopped.commit(), std::runtime_error);
    FileCommit next(dir.path());
    next.add("savedata/A.sdata", "A 3");
    next.commit();
    EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), "A 3");
    EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P 2");
    EXPECT_EQ(readFile(dir.path() / "savedata/B.sdata"), "B 2");
    FileCommit::recover(dir.path(), {"savedata"});
    EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P 2");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"prefs.json", "savedata/A.sdata", "savedata/B.sdata"}));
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
        EXPECT_EQ(r.rolledForward, c.stage == FileCommit::Stage::TemporariesWritten   ? 0
                                   : c.stage == FileCommit::Stage::JournalWritten ? 2
                                                                                  : 1);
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

namespace {

// Odd things where journals and temporaries go: each is reported once by name, temporaries of any
// kind are swept (never opened), and the saved file stays as it was.
TEST(FileCommitTest, RecoveryReportsOddJournalsAndSweepsOddTemporaries) {
    TempDir dir;
    const fs::path saved = dir.write("savedata/DataSO_0.sdata", "saved");
    const fs::path decoy = dir.write("outside/decoy", "decoy");
    dir.write("commit.journal-1", "garbage, not a journal");
    ASSERT_EQ(::mkfifo((dir.path() / "commit.journal-2").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "commit.journal-3");
    ASSERT_EQ(::mkfifo((dir.path() / "savedata/DataSO_0.sdata.c4.tmp").c_str(), 0644), 0);
    fs::create_symlink(decoy, dir.path() / "savedata/DataSO_1.sdata.tmp");

    LogCapture log;
    const auto r = FileCommit::recover(dir.path(), {"savedata"});
    EXPECT_EQ(r.rolledForward, 0);
    EXPECT_EQ(r.temporariesRemoved, 2);
    for (const char* name : {"commit.journal-1 is not a complete journal", "commit.journal-2 is not a regular file",
                             "commit.journal-3 is not a regular file", "DataSO_0.sdata.c4.tmp, which was not a regular",
                             "DataSO_1.sdata.tmp, which was not a regular"})
        EXPECT_EQ(log.countContaining(name), 1) << name;
    EXPECT_FALSE(fs::exists(dir.path() / "savedata/DataSO_0.sdata.c4.tmp"));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "savedata/DataSO_1.sdata.tmp"));
    EXPECT_EQ(readFile(saved), "saved");
    EXPECT_EQ(readFile(decoy), "decoy");
}

}  // namespace
