/*
 * Drives the writer inside a temporary folder through three situations: a normal replace, an
 * exception thrown just before the replace, and a replace that cannot succeed. Both the file
 * content and the folder listing are checked, so a temporary file left behind fails a test just as
 * a wrong byte would.
 */
#include "framework/persistence/AtomicFileWriter.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using Telvo::AtomicFileWriter;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to compare with a literal
    // list.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AtomicFileWriterTest, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempDir dir;
    // The old text is longer than the new one, so overwriting in place without truncating would
    // leave a visible tail.
    const auto target = dir.write("A_0.sdata", "old content that is longer");
    AtomicFileWriter writer;
    writer.write(target, "new");
    EXPECT_EQ(readFile(target), "new");
    writer.write(dir.path() / "B_1.sdata", "fresh");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A_0.sdata", "B_1.sdata"}));
}

TEST(AtomicFileWriterTest, AnInterruptionBeforeTheReplaceKeepsTheOldFile) {
    TempDir dir;
    const auto target = dir.write("A_0.sdata", "old");
    AtomicFileWriter writer;
    std::string staged;
    // The hook runs once the temporary file is written but before the rename; throwing here ends
    // the write at that point.
    writer.setBeforeReplaceHook([&](const std::filesystem::path& t, const std::filesystem::path& tmp) {
        EXPECT_EQ(t, target);
        EXPECT_EQ(tmp.parent_path(), target.parent_path());  // same folder, so the rename is atomic
        staged = readFile(tmp);
        throw std::runtime_error("power cut");
    });
    EXPECT_THROW(writer.write(target, "new"), std::runtime_error);
    EXPECT_EQ(staged, "new");  // the new bytes were complete and flushed before the replace
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A_0.sdata"}));
}

TEST(AtomicFileWriterTest, AFailedReplaceNamesTheFileAndKeepsWhatWasThere) {
    TempDir dir;
    // A folder that is not empty occupies the target path, so renaming a file over it fails.
    std::filesystem::create_directories(dir.path() / "A_0.sdata" / "inside");
    AtomicFileWriter writer;
    try {
        writer.write(dir.path() / "A_0.sdata", "new");
        FAIL() << "replaced a folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot replace " + (dir.path() / "A_0.sdata").string()),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "A_0.sdata" / "inside"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A_0.sdata"}));
    // The parent folder "no" does not exist, and the writer reports that instead of creating it.
    EXPECT_THROW(writer.write(dir.path() / "no" / "folder.sdata", "x"), std::runtime_error);
}

}  // namespace
