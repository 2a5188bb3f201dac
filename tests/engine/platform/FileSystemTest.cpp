/*
 * Puts FIFOs, links, devices and folders where FileSystem expects plain files, and checks that
 * each call refuses them with a message naming the path. A helper turns the thrown error into
 * text, so the tests match on what was refused and why, not merely on a throw. Every test works in
 * its own temporary folder; where a link is involved, a decoy file outside the data folder shows
 * whether bytes went through it. The size cap and the numbering of kept copies are checked with
 * ordinary files.
 */
#include "engine/platform/FileSystem.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <functional>
#include <stdexcept>

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Only runtime_error is turned into text; another exception type escapes and fails the test. The
// fallback text matches none of the expected messages, so an operation that wrongly succeeds shows
// up as a failed comparison.
std::string faultOf(const std::function<void()>& op) {
    try {
        op();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(FileSystemTest, OnlyRegularFilesAreReadOrAppendedToAndNothingBlocks) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    // No process holds the other end, so a plain blocking open for reading would wait forever: a
    // mistake here hangs the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // This device never reaches an end, so a read that went by content alone would not stop by
    // itself.
    fs::create_symlink("/dev/zero", dir.path() / "zero");
    fs::create_symlink(fifo, dir.path() / "to-fifo");
    fs::create_directory(dir.path() / "folder");
    // Reads follow a link and name what is behind it; writes never follow one.
    const struct {
        const char* name;
        const char* kind;
        const char* writeKind;
    } cases[] = {
        {"fifo", "is a FIFO, not a regular file", "is a FIFO, not a regular file"},
        {"to-fifo", "is a FIFO, not a regular file", "is a symbolic link, not a regular file"},
        {"zero", "is a character device, not a regular file", "is a symbolic link, not a regular file"},
        {"folder", "is a folder, not a regular file", "is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir.path() / c.name;
        const std::string read = faultOf([&] { (void)FileSystem::readText(p); });
        // rfind from position 0 can match only at the start, so this is a prefix test. For
        // "to-fifo" the message must name the link's own path, though the kind is that of its
        // target.
        EXPECT_EQ(read.rfind("[FileSystem::readText] " + p.string() + " " + c.kind, 0), 0u) << read;
        const std::string append = faultOf([&] { FileSystem::append(p, "line\n"); });
        EXPECT_EQ(append.rfind("[FileSystem::append] " + p.string() + " " + c.writeKind, 0), 0u) << append;
        const std::string write = faultOf([&] { FileSystem::writeFlushed(p, "bytes"); });
        EXPECT_EQ(write.rfind("[FileSystem::writeFlushed] " + p.string() + " " + c.writeKind, 0), 0u) << write;
    }
}

// A link in the data folder must never aim a write at a file outside it: every writer refuses the
// link with one message naming it, and the file it points at keeps its bytes.
TEST(FileSystemTest, NoWriterFollowsASymbolicLink) {
    TempDir dir;
    const fs::path decoy = dir.write("outside/decoy", "decoy bytes\n");
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    const struct {
        const char* name;
        const char* linkAt;  // the name the writer opens
        std::function<void(const fs::path&)> write;
    } cases[] = {
        {"append", "analytics.log", [](const fs::path& p) { FileSystem::append(p, "{}\n"); }},
        {"writeFlushed", "DataSO_0.sdata", [](const fs::path& p) { FileSystem::writeFlushed(p, "x"); }},
        {"writeUnflushed", "commit.journal-1", [](const fs::path& p) { FileSystem::writeUnflushed(p, "x"); }},
        {"writeAtomic", "prefs.json.tmp",
         [&](const fs::path&) { FileSystem::writeAtomic(data / "prefs.json", "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = data / c.linkAt;
        fs::create_symlink(decoy, link);
        // The writeAtomic row ignores the path it is given: it writes prefs.json, and the link
        // lies at prefs.json.tmp, the temporary name that call opens.
        const std::string fault = faultOf([&] { c.write(link); });
        EXPECT_NE(fault.find(link.string() + " is a symbolic link, not a regular file"), std::string::npos) << fault;
        EXPECT_EQ(testing_support::readFile(decoy), "decoy bytes\n");
        // A writer that removed the link and made its own file would spare the decoy too; this
        // check tells the two apart.
        EXPECT_TRUE(fs::is_symlink(link));
        fs::remove(link);
    }
    // A link in place of the file itself is replaced by the rename, never written through.
    fs::create_symlink(decoy, data / "prefs.json");
    // Works only because the loop removed its link at prefs.json.tmp; left there, it would make
    // this write fail as in the last row.
    FileSystem::writeAtomic(data / "prefs.json", "new");
    EXPECT_FALSE(fs::is_symlink(data / "prefs.json"));
    EXPECT_EQ(testing_support::readFile(data / "prefs.json"), "new");
    EXPECT_EQ(testing_support::readFile(decoy), "decoy bytes\n");
}

TEST(FileSystemTest, ReadsStopAtTheSizeCap) {
    TempDir dir;
    const fs::path p = dir.write("big", std::string(1000, 'x'));
    // The cap is inclusive: 1000 bytes pass at 1000 and fail at 999.
    EXPECT_EQ(FileSystem::readText(p, 1000).size(), 1000u);
    const std::string fault = faultOf([&] { (void)FileSystem::readText(p, 999); });
    EXPECT_NE(fault.find(p.string() + " is too large (1000 bytes, at most 999)"), std::string::npos) << fault;
    EXPECT_NE(faultOf([&] { (void)FileSystem::readText(dir.path() / "missing"); }).find("cannot open"),
              std::string::npos);
}

TEST(FileSystemTest, KeepCopyLeavesTheOriginalAndNeverReplacesACopy) {
    TempDir dir;
    const fs::path p = dir.write("prefs.json", "original");
    dir.write("prefs.json.invalid-1", "an older copy");
    // Number 1 is taken, so the copy goes to the next free one, 2.
    EXPECT_EQ(FileSystem::keepCopy(p, "invalid"), dir.path() / "prefs.json.invalid-2");
    EXPECT_EQ(testing_support::readFile(dir.path() / "prefs.json.invalid-1"), "an older copy");
    EXPECT_EQ(testing_support::readFile(dir.path() / "prefs.json.invalid-2"), "original");
    EXPECT_EQ(testing_support::readFile(p), "original");
}

}  // namespace
