// What recovery makes of a journal that is not what its commit wrote: a text that does not match
// its closing hash, and a damaged journal with and without the durable mark.

#include "engine/platform/FileCommit.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

using engine::FileCommit;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

std::string entryLine(const std::string& path, const std::string& bytes) {
    return fmt::format("{0} {1:016x} {2}\n", bytes.size(), FileCommit::hashOf(bytes), path);
}

std::string closed(const std::string& body) { return body + fmt::format("end {0:016x}\n", FileCommit::hashOf(body)); }

// Two files, both new bytes waiting as the temporary files of commit 3.
void stageTwo(TempDir& dir) {
    dir.write("savedata/A.sdata", "A old");
    dir.write("prefs.json", "P old");
    dir.write("savedata/A.sdata.c3.tmp", "A new");
    dir.write("prefs.json.c3.tmp", "P new");
}

// A journal whose every line reads well but whose text is not the one its end line vouches for
// (here a line lost from the middle) is damaged: nothing is rolled forward, not even the entry
// that is left and whose file is there.
TEST(FileCommitJournalTest, AJournalThatDoesNotMatchItsEndHashRollsNothingForward) {
    TempDir dir;
    stageTwo(dir);
    const std::string header = "trimlands-commit 1\n";
    const std::string whole = closed(header + entryLine("savedata/A.sdata", "A new") + entryLine("prefs.json", "P new"));
    const std::string endLine = whole.substr(whole.rfind("end "));
    dir.write("commit.journal-3", header + entryLine("prefs.json", "P new") + endLine);
    const auto r = FileCommit::recover(dir.path(), {"savedata"});
    EXPECT_TRUE(r.journalFound);
    EXPECT_TRUE(r.journalDamaged);
    EXPECT_EQ(r.rolledForward, 0);
    EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), "A old");
    EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P old");
}

// A damaged journal without the durable mark was torn while its commit wrote it: reported as
// damaged. One with the mark had its flush finish, so it was not torn: it is not reported as a
// torn journal. Neither rolls anything forward.
TEST(FileCommitJournalTest, OnlyAJournalWithoutTheDurableMarkIsReportedTorn) {
    for (const bool durable : {false, true}) {
        SCOPED_TRACE(durable);
        TempDir dir;
        stageTwo(dir);
        const std::string torn = "trimlands-commit 1\n" + entryLine("savedata/A.sdata", "A new") + "5 01";
        dir.write(std::string("commit.journal-3") + (durable ? ".durable" : ""), torn);
        const auto r = FileCommit::recover(dir.path(), {"savedata"});
        EXPECT_TRUE(r.journalFound);
        EXPECT_EQ(r.journalDamaged, !durable);
        EXPECT_FALSE(r.journalNotDurable);
        EXPECT_EQ(r.rolledForward, 0);
        EXPECT_EQ(readFile(dir.path() / "savedata/A.sdata"), "A old");
        EXPECT_EQ(readFile(dir.path() / "prefs.json"), "P old");
    }
}

}  // namespace
