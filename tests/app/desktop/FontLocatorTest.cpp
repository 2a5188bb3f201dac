/*
 * Checks the font search on temporary folder trees: which root wins, what the error says when
 * nothing is found, and where the system search begins and ends.
 */
#include "app/desktop/FontLocator.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using desktop::FontLocator;
using testing_support::TempDir;

namespace {

TEST(FontLocatorTest, FindsTheFileInNestedFoldersFirstRootFirst) {
    TempDir user, system;
    system.write("truetype/dejavu/DejaVuSans.ttf", "system");
    system.write("truetype/other/Other.ttf", "x");
    // The first root does not exist and the second is still empty, so the search must pass over
    // both to reach the third.
    const FontLocator locator({user.path() / "missing", user.path(), system.path()});
    EXPECT_EQ(locator.find("DejaVuSans.ttf"), system.path() / "truetype/dejavu/DejaVuSans.ttf");

    // The same locator must now return the user's copy, so the earlier result may not be
    // remembered.
    user.write("deep/er/DejaVuSans.ttf", "user");
    EXPECT_EQ(locator.find("DejaVuSans.ttf"), user.path() / "deep/er/DejaVuSans.ttf");
    EXPECT_FALSE(locator.find("DejaVuSans-Bold.ttf").has_value());
}

TEST(FontLocatorTest, RequireNamesTheFileTheFoldersAndTheFix) {
    TempDir empty;
    const FontLocator locator({empty.path(), "/nonexistent/fonts"});
    try {
        (void)locator.require("DejaVuSans.ttf");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        const std::string m = e.what();
        // rfind from position 0 can match only at the start, so this checks the message's prefix.
        EXPECT_EQ(m.rfind("[FontLocator::require] font file 'DejaVuSans.ttf' not found in ", 0), 0u) << m;
        EXPECT_NE(m.find(empty.path().string()), std::string::npos) << m;
        EXPECT_NE(m.find("/nonexistent/fonts"), std::string::npos) << m;
        EXPECT_NE(m.find("fonts-dejavu-core"), std::string::npos) << m;
    }
}

TEST(FontLocatorTest, SystemSearchPutsTheGivenFolderFirst) {
    const FontLocator locator = FontLocator::system("/opt/game-fonts");
    ASSERT_FALSE(locator.roots().empty());
    EXPECT_EQ(locator.roots().front(), "/opt/game-fonts");
    EXPECT_EQ(locator.roots().back(), "/usr/share/fonts");
}

}  // namespace
