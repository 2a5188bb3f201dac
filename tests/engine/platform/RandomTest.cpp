/*
 * Checks the random streams by seeding, drawing and seeding again: equal seeds must repeat a
 * sequence, and neither cosmetic draws nor a second Runtime may disturb it. Whole rounds of draws
 * are compared as text, so a shift in one kind of draw shows in the next. Ranges and geometric
 * draws are sampled many times from fixed seeds, which makes their outcome repeatable.
 */
#include "engine/platform/Random.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using RandomTest = RuntimeTest;

// One draw of every kind, as text, so sequences compare in one go.
std::string drawAll() {
    const Vector3 s = Random::insideUnitSphere();
    const Quaternion q = Random::rotation();
    // The draws among these arguments run in an order the compiler chooses. The texts are
    // therefore compared with each other, never with stored values.
    return fmt::format("{} {} {} {} {} {} {} {}", Random::value(), Random::range(-5, 5),
                       Random::range(1.0f, 2.0f), Random::insideUnitCircle().x, s.z, Random::onUnitSphere().y,
                       q.w, q.x);
}

// Cosmetics (the loading bar, audio pickers) draw from their own stream: however many of them a
// frame makes, the gameplay sequence stays the same, and the cosmetic stream repeats with the seed.
TEST_F(RandomTest, CosmeticDrawsNeverShiftTheGameplayStream) {
    Random::initState(7);
    std::vector<std::string> plain;
    for (int i = 0; i < 10; ++i) plain.push_back(drawAll());
    Random::initState(7);
    std::vector<float> cosmetic;
    for (int i = 0; i < 10; ++i) {
        // Round i makes i + 1 float draws, from 1 up to 10, so a leak into the gameplay stream
        // would shift it by a different amount each time.
        for (int k = 0; k <= i; ++k) cosmetic.push_back(CosmeticRandom::range(0.1f, 0.15f));
        (void)CosmeticRandom::range(0, 3);
        EXPECT_EQ(drawAll(), plain[static_cast<size_t>(i)]) << i;
    }
    Random::initState(7);
    EXPECT_EQ(CosmeticRandom::range(0.1f, 0.15f), cosmetic[0]);
    // The gameplay stream is still at its first draw after the seeding; the cosmetic one has moved
    // on.
    EXPECT_NE(CosmeticRandom::value(), Random::value());
}

TEST_F(RandomTest, EqualSeedsGiveEqualSequencesAndTheStateReplays) {
    Random::initState(42);
    std::vector<std::string> first;
    for (int i = 0; i < 20; ++i) first.push_back(drawAll());
    Random::initState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(drawAll(), first[static_cast<size_t>(i)]);

    Random::initState(43);
    EXPECT_NE(drawAll(), first[0]);

    // Taken after a draw, so the state must hold the position in the sequence and not just the
    // seed.
    const Random::State saved = Random::state();
    const std::string next = drawAll();
    Random::setState(saved);
    EXPECT_EQ(drawAll(), next);
    EXPECT_THROW(Random::setState(Random::State{}), std::invalid_argument);
}

TEST_F(RandomTest, EachRuntimeHasItsOwnGenerator) {
    Random::initState(7);
    const float a = Random::value();
    Random::initState(7);
    {
        // Draws go to this Runtime while it lives; once it is gone, the outer generator must
        // continue at its first draw for seed 7.
        Runtime other;
        Random::initState(99);
        (void)Random::value();
    }
    EXPECT_EQ(Random::value(), a);
}

TEST_F(RandomTest, RangesHoldTheirBoundsAndReachEveryValue) {
    Random::initState(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The upper bound is excluded for int: -3 to 3 are seven values.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(Random::range(5, 5), 5);
    // Reversed bounds give the first one instead of failing.
    EXPECT_EQ(Random::range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        // The span is 2^32 - 1, so computing it in int would overflow.
        const int wide = Random::range(INT_MIN, INT_MAX);  // a span wider than int
        ASSERT_LT(wide, INT_MAX);
        const float f = Random::range(-1.5f, 2.5f);
        ASSERT_GE(f, -1.5f);
        // Unlike for int, the upper bound may be reached.
        ASSERT_LE(f, 2.5f);
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_EQ(Random::range(3.0f, 3.0f), 3.0f);
}

TEST_F(RandomTest, GeometricDrawsLieWhereTheySay) {
    Random::initState(5);
    Vector2 circleSum{0, 0};
    for (int i = 0; i < 500; ++i) {
        const Vector2 c = Random::insideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f);
        // Each axis of a uniform disc point has variance 1/4, so the mean of 500 strays by about
        // 0.022 per axis; the limit of 0.1 leaves ample room.
        circleSum += c;
        ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.0f);
        ASSERT_NEAR(glm::length(Random::onUnitSphere()), 1.0f, 1e-5f);
        ASSERT_NEAR(glm::length(Random::rotation()), 1.0f, 1e-5f);
    }
    // Centred: the mean of 500 uniform points of the disc is near its centre.
    EXPECT_LT(glm::length(circleSum / 500.0f), 0.1f);
}

}  // namespace
