#pragma once
// The giant lying face down in the water: a smooth height field made of a few soft shapes (torso,
// shoulders, head, arms, legs), the curved seams between the pieces of the grid laid over it, and
// the meshes drawn from it: one per piece (with its collider) and the parts of the body outside
// the grid, which are only seen.

#include "tools/levelgen/LevelDescription.h"
#include "tools/levelgen/SceneBuilder.h"

#include <array>

namespace levelgen {

// The proportions of one level's giant, in world units; the torso is centred on the grid.
struct GiantShape {
    float torsoWidth = 40, torsoLength = 40;  // half extents of the torso
    float height = 2.4f;                      // the back's top above the open pieces' base
    float shoulderWidth = 30, shoulderZ = -30, shoulderRadius = 12;
    float headZ = -60, headRadius = 13;
    std::array<float, 2> armEnd{55, 10};      // where the right arm's hand lies (x mirrored for the left)
    float armRadius = 8;
    float legX = 14, legEndZ = 80, legRadius = 11;
};

[[nodiscard]] GiantShape giantShape(const LevelDescription& d);

// The world point a grid point moves to: the grid's inner lines become gentle waves (the curved
// seams), its outer border stays where it is.
[[nodiscard]] std::array<float, 2> seamWarp(const LevelDescription& d, float x, float z);

// The shape's own height at a world point (may lie under the water); bodyHeight is what is built:
// this shape, kept gentle over the grid and eased back to it around the grid.
[[nodiscard]] float giantHeight(const LevelDescription& d, float x, float z);

// Vertex colour of the skin at a world point: lighter on the rounded tops, deeper in the creases
// and toward the water.
[[nodiscard]] Json skinShade(const LevelDescription& d, float x, float z);

// The piece mesh file and, through the two arrays, its collider (a coarser copy of the same surface
// with a skirt of walls on its sides).
[[nodiscard]] std::string pieceMeshText(const LevelDescription& d, const Cell& c, float centreX, float centreZ,
                                        Json& colliderVertices, Json& colliderTriangles);

// The parts of the giant around the grid, down to where they sink under the water: beyond the far
// edge (the head), beyond the near edge (the legs), and beside the grid at +X and at -X.
enum GiantPart { GiantHead = 0, GiantLegs = 1, GiantLeft = 2, GiantRight = 3 };
inline constexpr const char* kGiantPartNames[] = {"Head", "Legs", "Left", "Right"};
[[nodiscard]] std::array<std::string, 4> giantMeshTexts(const LevelDescription& d);

}  // namespace levelgen
