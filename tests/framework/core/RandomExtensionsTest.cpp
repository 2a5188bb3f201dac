/*
 * Draws many random values through the helper functions and checks that floats stay in range and
 * that whole numbers and list picks reach each possible value.
 */
#include "engine/core/Runtime.h"
#include "engine/platform/Random.h"
#include "framework/core/RandomExtensions.h"
#include "framework/core/TelvoExtensions.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

using Telvo::RandomExtensions;

TEST(RandomExtensionsTest, PicksStayWithinTheirBoundsAndReachEveryValue) {
    engine::Runtime rt;
    // A fixed seed makes the run repeatable, so the coverage checks below cannot fail by chance.
    engine::Random::initState(7);
    std::set<int> ints;
    std::set<int> picked;
    std::vector<int> items{10, 20, 30};
    for (int i = 0; i < 300; ++i) {
        // The bounds lose their fractions, giving 2 to 4, and the upper one is included.
        ints.insert(RandomExtensions::randomBetweenXYInt({2.9f, 4.2f}));
        picked.insert(RandomExtensions::getRandomElement(items));
        const float f = RandomExtensions::randomBetweenXY({-1.5f, 2.5f});
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 2.5f);
        const float g = Telvo::TelvoExtensions::random({3.0f, 4.0f});
        EXPECT_GE(g, 3.0f);
        EXPECT_LE(g, 4.0f);
    }
    EXPECT_EQ(ints, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(picked, (std::set<int>{10, 20, 30}));
    std::vector<int> none;
    // An empty list has nothing to pick, so the call throws.
    EXPECT_THROW((void)RandomExtensions::getRandomElement(none), std::logic_error);
}
