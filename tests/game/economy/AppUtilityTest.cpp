/*
 * Checks AppUtility's number texts, its ad price split and its screen-shape queries. The first
 * three tests call static functions with plain values and use no runtime. The screen test runs on
 * the RuntimeTest fixture and sets a new resolution before each group of checks, since the queries
 * take no arguments.
 */
#include "game/economy/AppUtility.h"

#include "engine/platform/Screen.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AppUtilityTest, NumbersAreAbbreviatedWithOneDecimalAtMost) {
    struct Case {
        float number;
        bool currency;
        const char* text;
    };
    const Case cases[] = {
        {999, false, "999"},     {1000, false, "1K"},  {1234, false, "1.2K"}, {2500000, false, "2.5M"},
        {-1500, false, "-1.5K"}, {2000, true, "$2K"},  {0, false, "0"},       {3e9f, false, "3B"},
        {999999, false, "1000K"},  // rounds up to a whole thousand, which has no grouping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(AppUtility::AbbreviateNumber(c.number, c.currency), c.text);
    }
}

TEST(AppUtilityTest, FractionsKeepOneDecimalWithGroupedThousands) {
    EXPECT_EQ(AppUtility::RoundTheNumber(12), "12");
    // 12.25 is exact in binary, so this is a true tie and pins rounding away from zero; rounding
    // to even would give 12.2.
    EXPECT_EQ(AppUtility::RoundTheNumber(12.25f), "12.3");
    EXPECT_EQ(AppUtility::RoundTheNumber(1234.56f), "1,234.6");
    EXPECT_EQ(AppUtility::RoundTheNumber(-0.75f), "-0.8");
}

TEST(AppUtilityTest, AdCostSplitsThePriceIntoEqualSteps) {
    // One step of four is done: 100 / 4 = 25 per step, and 100 - 25 = 75 is left.
    const auto cost = AppUtility::CalculateSocialItemCostByAd(100, 1, 4);
    EXPECT_FLOAT_EQ(cost.remainingCost, 75.0f);
    EXPECT_FLOAT_EQ(cost.stepCost, 25.0f);
    // A step count of zero must give the whole price back instead of dividing by it.
    EXPECT_FLOAT_EQ(AppUtility::CalculateSocialItemCostByAd(100, 0, 0).remainingCost, 100.0f);
}

class AppUtilityScreenTest : public testing_support::RuntimeTest {};

TEST_F(AppUtilityScreenTest, ScreenShapes) {
    engine::Screen::setResolution(640, 1136);
    EXPECT_TRUE(AppUtility::isPhone5s());
    EXPECT_FALSE(AppUtility::isIPad());
    engine::Screen::setResolution(1080, 2400);
    EXPECT_TRUE(AppUtility::isIPhoneX());
    EXPECT_FLOAT_EQ(AppUtility::MOVEMENT_FACTOR(), 1.0f);
    engine::Screen::setResolution(1536, 2048);
    EXPECT_TRUE(AppUtility::isIPad());
}

}  // namespace
