/*
 * Checks how the data folder is chosen: the command line first, then TRIMLANDS_DATA_DIR,
 * XDG_DATA_HOME and HOME. Variables are looked up through a function passed in, so the tests need
 * not change the real environment. Resolving also creates the folder, and throws when no source is
 * set or creation fails.
 */
#include "engine/platform/DataDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(DataDirTest, ChoosesTheFirstSourceThatIsSet) {
    TempDir tmp;
    const std::string root = tmp.path().string();
    struct Case {
        const char* label;
        std::optional<std::string> commandLine;
        std::map<std::string, std::string> env;
        std::string expected;  // below root
    };
    // The first two sources name the folder itself, while XDG_DATA_HOME and HOME are bases that
    // get a subfolder: root/xdg becomes root/xdg/trimlands.
    const Case cases[] = {
        {"command line first",
         root + "/cli",
         {{"TRIMLANDS_DATA_DIR", root + "/env"}, {"HOME", root + "/home"}},
         "cli"},
        {"empty command line is unset", std::string(), {{"TRIMLANDS_DATA_DIR", root + "/env"}}, "env"},
        {"variable before XDG",
         std::nullopt,
         {{"TRIMLANDS_DATA_DIR", root + "/env"}, {"XDG_DATA_HOME", root + "/xdg"}},
         "env"},
        {"XDG", std::nullopt, {{"XDG_DATA_HOME", root + "/xdg"}, {"HOME", root + "/home"}}, "xdg/trimlands"},
        {"empty variable is unset",
         std::nullopt,
         {{"TRIMLANDS_DATA_DIR", ""}, {"XDG_DATA_HOME", root + "/xdg"}},
         "xdg/trimlands"},
        {"relative XDG is ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "relative/xdg"}, {"HOME", root + "/home"}},
         "home/.local/share/trimlands"},
        {"home", std::nullopt, {{"HOME", root + "/home"}}, "home/.local/share/trimlands"},
        {"trailing separator", root + "/cli2/", {}, "cli2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A present but empty variable is passed on as an empty string, so it is resolve that must
        // treat it as unset.
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        const fs::path got = DataDir::resolve(c.commandLine, env);
        // Paths compare element by element and a trailing separator counts as one, so cli2/ must
        // come back as cli2 to be equal.
        EXPECT_EQ(got, tmp.path() / c.expected);
        EXPECT_TRUE(fs::is_directory(got));
    }
}

TEST(DataDirTest, ARelativeCommandLineValueBecomesAbsolute) {
    TempDir tmp;
    const auto before = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the check can
    // fail.
    fs::current_path(tmp.path());
    const fs::path got = DataDir::resolve(std::string("saves"), [](const char*) { return std::nullopt; });
    fs::current_path(before);
    EXPECT_EQ(got, tmp.path() / "saves");
}

TEST(DataDirTest, FailuresNameTheFolderAndTheWayOut) {
    auto nothing = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    try {
        (void)DataDir::resolve(std::nullopt, nothing);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("[DataDir::resolve] no data folder: pass --data-dir", 0), 0u)
            << e.what();
    }
    TempDir tmp;
    // A regular file already has this name, so no folder can be created there.
    const auto file = tmp.write("taken", "a file");
    try {
        (void)DataDir::resolve(file.string(), nothing);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string() + " (from --data-dir) cannot be created"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
