/*
 * Covers how the screen's safe area and orientation are derived from its resolution until they are
 * set explicitly, and how bad values are refused. The fixture's runtime starts as a 540 by 960
 * portrait screen.
 */
#include "engine/platform/Screen.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using ScreenTest = RuntimeTest;

TEST_F(ScreenTest, SafeAreaAndOrientationFollowTheSizeUnlessSet) {
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Screen::dpi(), 160.0f);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 540, 960));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);

    Screen::setResolution(2400, 1080);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 2400, 1080));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);

    Screen::setSafeArea(Rect(132, 0, 2136, 1080));
    Screen::setOrientation(ScreenOrientation::LandscapeRight);
    // One more pixel of width is a real size change, which would recompute both values if they
    // were still derived.
    Screen::setResolution(2401, 1080);
    EXPECT_EQ(Screen::safeArea(), Rect(132, 0, 2136, 1080));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);

    // An empty optional drops the set value and goes back to deriving it; a square screen then
    // counts as portrait.
    Screen::setSafeArea(std::nullopt);
    Screen::setOrientation(std::nullopt);
    Screen::setResolution(1080, 1080);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 1080));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST_F(ScreenTest, RefusesImpossibleValues) {
    EXPECT_THROW(Screen::setResolution(0, 960), std::invalid_argument);
    EXPECT_THROW(Screen::setDpi(-1), std::invalid_argument);
    EXPECT_THROW(Screen::setSafeArea(Rect(0, 0, -5, 10)), std::invalid_argument);
    // The refused resolution left the old one in place.
    EXPECT_EQ(Screen::width(), 540);
}

}  // namespace
