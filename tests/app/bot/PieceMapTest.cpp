#include "app/bot/PieceMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::Vector3;

namespace {

// A 3 x 3 grid of 24-unit pieces centred on (0, 0): column c, row r at (24 c, 24 r). Open
// pieces lie at height 0, closed ones at -2.
std::vector<Vector3> grid(const std::vector<bool>& open) {
    std::vector<Vector3> centres;
    for (int r = -1; r <= 1; ++r)
        for (int c = -1; c <= 1; ++c)
            centres.push_back({24.0f * c, open[static_cast<size_t>((r + 1) * 3 + (c + 1))] ? 0.0f : -2.0f, 24.0f * r});
    return centres;
}

// The vehicle must never be sent straight across a closed piece: it could not climb out.
TEST(PieceMapTest, DrivesAroundClosedPiecesThroughTheMiddleOfSharedSides) {
    // Rows from z = -24 (first) to z = 24; the middle piece is closed, its ring open.
    bot::PieceMap map;
    map.update(grid({true, true, true,  //
                     true, false, true,  //
                     true, true, true}));
    EXPECT_FLOAT_EQ(map.pieceSize(), 24.0f);

    // West piece to east piece: straight would cross the closed middle. The first step leaves
    // through a side shared with an open neighbour (north or south), just inside it.
    const Vector3 west{-24, 0, 0}, east{24, 0, 0};
    const Vector3 step = map.waypoint(west, east);
    EXPECT_FLOAT_EQ(step.x, -24.0f);
    EXPECT_FLOAT_EQ(std::abs(step.z), 12.0f + bot::PieceMap::kInside);

    // On the same piece, or on open pieces side by side: straight to the target.
    const Vector3 nearby{-20, 0, 5};
    EXPECT_EQ(map.waypoint(west, nearby), nearby);
    const Vector3 corner{-24, 0, 24};
    EXPECT_EQ(map.waypoint(west, corner), corner);

    // A target on a closed piece (a pay point at its side) is driven to from an open neighbour.
    const Vector3 payPoint{-8, 0, 0};
    EXPECT_EQ(map.waypoint(west, payPoint), payPoint);
    // From the south-west corner, through the west or the south piece.
    const Vector3 fromCorner = map.waypoint({-24, 0, -24}, payPoint);
    const float inside = -12.0f + bot::PieceMap::kInside;
    EXPECT_TRUE((fromCorner.x == -24.0f && fromCorner.z == inside) || (fromCorner.x == inside && fromCorner.z == -24.0f))
        << fromCorner.x << ", " << fromCorner.z;

    // Off the map, or stuck on a closed piece: nothing better than straight.
    const Vector3 water{100, 0, 100};
    EXPECT_EQ(map.waypoint(west, water), water);
    EXPECT_EQ(map.waypoint({0, -2, 0}, east), east);

    Vector3 centre{0};
    ASSERT_TRUE(map.openPieceCentre({-20, 0, 3}, centre));
    EXPECT_FLOAT_EQ(centre.x, -24.0f);
    EXPECT_FLOAT_EQ(centre.z, 0.0f);
    EXPECT_FALSE(map.openPieceCentre({1, -2, 1}, centre));
}

TEST(PieceMapTest, OpenIsTheHighestLevelAndAllLevelCountsAsOpen) {
    bot::PieceMap map;
    // Only the west column open: from its south end to its north end is one straight drive
    // through the middle, and no way leads east.
    map.update(grid({true, false, false,  //
                     true, false, false,  //
                     true, false, false}));
    const Vector3 south{-24, 0, -24}, north{-24, 0, 24}, eastFar{24, 0, 24};
    const Vector3 step = map.waypoint(south, north);
    EXPECT_FLOAT_EQ(step.x, -24.0f);
    EXPECT_FLOAT_EQ(step.z, -12.0f + bot::PieceMap::kInside);
    // No way east: the bot is told so (and leaves the target alone rather than drive straight).
    bool noWay = false;
    EXPECT_EQ(map.waypoint(south, eastFar, &noWay), eastFar);
    EXPECT_TRUE(noWay);
    map.waypoint(south, north, &noWay);
    EXPECT_FALSE(noWay);

    // All level (every piece open, or all still low during the opening): no detours, the way
    // leads straight through the middle.
    map.update(grid(std::vector<bool>(9, false)));
    const Vector3 through = map.waypoint({-24, 0, 0}, {24, 0, 0});
    EXPECT_FLOAT_EQ(through.x, -12.0f + bot::PieceMap::kInside);
    EXPECT_FLOAT_EQ(through.z, 0.0f);
    map.update({});
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.waypoint({-24, 0, 0}, {24, 0, 0}), (Vector3{24, 0, 0}));
}

}  // namespace
