/*
 * Checks nearest points and distances in 3D, first for a line without ends and then for a segment,
 * with results compared to within 1e-5.
 */
#include "framework/core/MathExtension.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using engine::Vector3;
using Telvo::Math::MathExtension;

namespace {
void expectNear(const Vector3& a, const Vector3& b) { testing_support::expectNear(a, b, 1e-5f); }
}  // namespace

TEST(MathExtensionTest, ClosestPointOnLineWorksHorizontallyOnTheInfiniteLineAtMidHeight) {
    const Vector3 p1(0, 0, 0), p2(10, 4, 0);
    // Only x and z decide the position along the line, and y is the mean of the end heights: x 3
    // stays 3, and (0 + 4) / 2 gives 2 whatever the point's own height.
    expectNear(MathExtension::closestPointOnLine({3, 7, 5}, p1, p2), {3, 2, 0});
    expectNear(MathExtension::closestPointOnLine({-4, 0, 1}, p1, p2), {-4, 2, 0});  // beyond the end points
    expectNear(MathExtension::closestPointOnLine({15, 0, -2}, p1, p2), {15, 2, 0});
    // A vertical line has no horizontal direction: its foot is the answer.
    expectNear(MathExtension::closestPointOnLine({3, 0, 3}, {1, 0, 1}, {1, 6, 1}), {1, 3, 1});
    EXPECT_NEAR(MathExtension::distanceToLine({3, 2, 5}, p1, p2), 5.0f, 1e-5f);
}

TEST(MathExtensionTest, ProjectPointLineClampsToTheSegment) {
    const Vector3 a(0, 0, 0), b(0, 0, 10);
    expectNear(MathExtension::projectPointLine({3, 0, 4}, a, b), {0, 0, 4});
    expectNear(MathExtension::projectPointLine({3, 0, -4}, a, b), a);
    expectNear(MathExtension::projectPointLine({3, 0, 14}, a, b), b);
    // A segment of zero length yields its single point.
    expectNear(MathExtension::projectPointLine({3, 2, 1}, {1, 1, 1}, {1, 1, 1}), {1, 1, 1});
    // The nearest point is the end b, 3 away in x and 4 in z, hence 5.
    EXPECT_NEAR(MathExtension::distanceToLinePart({3, 0, 14}, a, b), 5.0f, 1e-5f);
}
