#include "tools/levelgen/GiantBody.h"

#include "tools/levelgen/LevelScene.h"

#include <algorithm>

namespace levelgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kSunk = -1.6f;         // a shape's height at its rim, under the water (-0.6)
// Inside the grid the surface keeps between these heights: a closed piece (kClosedDrop lower) stays
// above the water, and its skirt's top stays below an open neighbour's middle, where the rays that
// find open neighbours run.
constexpr float kGridLow = 1.62f, kGridRelief = 0.32f;
constexpr float kBlendDistance = 8.0f;  // outside the grid the body eases back to its own shape over this
constexpr float kSeamAmplitude = 1.6f; // how far a seam swings from its grid line
constexpr int kVisibleCells = 16;      // per piece side, for the drawn surface
constexpr float kGiantCell = 2.0f;     // cell of the parts around the grid

struct Grid {
    float halfW, halfD;
};
Grid grid(const LevelDescription& d) {
    return {static_cast<float>(d.columns) * d.pieceSize * 0.5f, static_cast<float>(d.rows) * d.pieceSize * 0.5f};
}

// Soft union of two heights: rounded where shapes meet, never a crease.
float smoothMax(float a, float b, float k) {
    const float m = std::max(a, b);
    return m + std::log(std::exp((a - m) * k) + std::exp((b - m) * k)) / k;
}

// A rounded mound of `top` over a normalised distance r (0 at its middle, 1 at its rim under water).
float mound(float r, float top) { return kSunk + (top - kSunk) * (1.0f - std::pow(std::min(r, 2.0f), 2.6f)); }

float segmentDistance(float px, float pz, float ax, float az, float bx, float bz) {
    const float vx = bx - ax, vz = bz - az;
    const float t = std::clamp(((px - ax) * vx + (pz - az) * vz) / std::max(vx * vx + vz * vz, 1e-6f), 0.0f, 1.0f);
    const float dx = px - (ax + vx * t), dz = pz - (az + vz * t);
    return std::sqrt(dx * dx + dz * dz);
}

float gauss(float dx, float dz, float sigma) { return std::exp(-(dx * dx + dz * dz) / (2 * sigma * sigma)); }

float smoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The grid's gentler copy of the shape.
float gridHeight(float raw) { return kGridLow + kGridRelief * smoothStep((raw + 0.5f) / 2.5f); }

Json normalAt(const LevelDescription& d, float x, float z, bool piece) {
    const float e = 0.3f;
    (void)piece;
    const auto h = [&](float px, float pz) { return bodyHeight(d, px, pz); };
    const float nx = -(h(x + e, z) - h(x - e, z)) / (2 * e), nz = -(h(x, z + e) - h(x, z - e)) / (2 * e);
    const float len = std::sqrt(nx * nx + 1 + nz * nz);
    return vec(nx / len, 1 / len, nz / len);
}

std::string meshText(const Json& vertices, const Json& normals, const Json& colors, const Json& indices) {
    Json mesh{{"type", "Mesh"},
              {"fields", {{"vertices", vertices}, {"normals", normals}, {"colors", colors}, {"indices", indices}}}};
    return mesh.dump() + "\n";
}

}  // namespace

GiantShape giantShape(const LevelDescription& d) {
    // Each level shows more of the same giant: the back first, then the shoulders, the head, the
    // arms and the whole body, so the grid covers more of the figure while the figure stays whole.
    const Grid g = grid(d);
    struct Proportions {
        float torsoW, torsoL, shoulder, head, armSpread, legSpread;
    };
    static constexpr Proportions kByLevel[] = {{1.20f, 1.20f, 0.92f, 0.40f, 1.05f, 0.42f},
                                               {1.02f, 1.25f, 0.90f, 0.36f, 1.10f, 0.40f},
                                               {1.00f, 1.05f, 0.85f, 0.32f, 1.05f, 0.38f},
                                               {0.85f, 1.05f, 0.82f, 0.28f, 1.15f, 0.34f},
                                               {0.80f, 0.95f, 0.80f, 0.26f, 1.10f, 0.32f}};
    const Proportions& p = kByLevel[std::clamp(d.number, 1, 5) - 1];
    GiantShape s;
    s.torsoWidth = g.halfW * p.torsoW;
    s.torsoLength = g.halfD * p.torsoL;
    s.shoulderWidth = s.torsoWidth * p.shoulder;
    s.shoulderRadius = s.torsoWidth * 0.42f;
    s.shoulderZ = -s.torsoLength * 0.72f;
    s.headRadius = std::max(g.halfW, g.halfD) * p.head + 4.0f;
    s.headZ = -s.torsoLength - s.headRadius * 0.55f;
    // The arms lie along the sides, the hands beside the hips.
    s.armRadius = s.torsoWidth * 0.22f;
    s.armEnd = {s.torsoWidth * p.armSpread + s.armRadius, s.torsoLength * 0.8f};
    s.legX = s.torsoWidth * p.legSpread;
    s.legRadius = s.torsoWidth * 0.34f;
    s.legEndZ = s.torsoLength * 1.5f;
    return s;
}

std::array<float, 2> seamWarp(const LevelDescription& d, float x, float z) {
    const Grid g = grid(d);
    const float phase = static_cast<float>(d.seed % 628) * 0.01f;
    const float wx = std::sin(kPi * (x + g.halfW) / (2 * g.halfW));  // 0 on the outer border
    const float wz = std::sin(kPi * (z + g.halfD) / (2 * g.halfD));
    const float k = 2 * kPi / d.pieceSize;
    return {x + kSeamAmplitude * std::sin(k * z + phase) * wx, z + kSeamAmplitude * std::sin(k * x + phase * 1.7f) * wz};
}

float giantHeight(const LevelDescription& d, float x, float z) {
    const GiantShape s = giantShape(d);
    const float ax = std::abs(x);
    const float torsoR = std::sqrt((x * x) / (s.torsoWidth * s.torsoWidth) + (z * z) / (s.torsoLength * s.torsoLength));
    float h = mound(torsoR, s.height);
    const float shoulderR =
        std::sqrt((ax - s.shoulderWidth) * (ax - s.shoulderWidth) + (z - s.shoulderZ) * (z - s.shoulderZ)) / s.shoulderRadius;
    h = smoothMax(h, mound(shoulderR, s.height * 0.9f), 3.0f);
    const float headR = std::sqrt(x * x * 1.25f + (z - s.headZ) * (z - s.headZ)) / s.headRadius;
    h = smoothMax(h, mound(headR, s.height * 1.6f), 3.0f);
    const float neckR = segmentDistance(x, z, 0, s.shoulderZ, 0, s.headZ) / (s.headRadius * 0.55f);
    h = smoothMax(h, mound(neckR, s.height * 0.5f), 3.0f);
    const float armR = segmentDistance(ax, z, s.shoulderWidth, s.shoulderZ, s.armEnd[0], s.armEnd[1]) / s.armRadius;
    h = smoothMax(h, mound(armR, s.height * 0.8f), 3.0f);
    const float handR = std::sqrt((ax - s.armEnd[0]) * (ax - s.armEnd[0]) + (z - s.armEnd[1]) * (z - s.armEnd[1])) /
                        (s.armRadius * 1.15f);
    h = smoothMax(h, mound(handR, s.height * 0.7f), 3.0f);
    const float legR = segmentDistance(ax, z, s.legX, s.torsoLength * 0.6f, s.legX * 1.15f, s.legEndZ) / s.legRadius;
    h = smoothMax(h, mound(legR, s.height * 0.85f), 3.0f);
    // Muscle: the groove of the spine, the shoulder blades, the small of the back, the back of the head.
    const float onTorso = std::clamp(1.0f - torsoR, 0.0f, 1.0f);
    h -= 0.35f * std::exp(-(x * x) / 6.0f) * onTorso * (1.0f - gauss(0, z - s.headZ, s.headRadius));
    h += 0.45f * gauss(ax - s.shoulderWidth * 0.45f, z - s.shoulderZ * 0.75f, s.torsoWidth * 0.18f);
    h -= 0.25f * gauss(x, z - s.torsoLength * 0.45f, s.torsoWidth * 0.25f) * onTorso;
    h += 0.08f * std::sin(0.31f * x) * std::cos(0.27f * z);
    return std::max(h, -4.0f);
}

float bodyHeight(const LevelDescription& d, float x, float z) {
    const Grid g = grid(d);
    const float raw = giantHeight(d, x, z);
    const float outside = std::max(std::max(std::abs(x) - g.halfW, std::abs(z) - g.halfD), 0.0f);
    const float t = smoothStep(outside / kBlendDistance);
    return gridHeight(raw) * (1 - t) + raw * t;
}

Json skinShade(const LevelDescription& d, float x, float z) {
    const auto h = [&](float px, float pz) { return bodyHeight(d, px, pz); };
    const float here = h(x, z);
    // Creases: lower than the ring around them.
    const float ring = 0.25f * (h(x + 2, z) + h(x - 2, z) + h(x, z + 2) + h(x, z - 2));
    const float crease = std::clamp((ring - here) * 2.5f, 0.0f, 0.25f);
    const float lift = std::clamp((here + 0.6f) / 2.6f, 0.0f, 1.0f);
    const float k = 0.80f + 0.20f * lift - crease;
    // Toward the water and in the creases the skin warms (more red than blue).
    return Json::array({r3(std::min(1.0f, k + 0.04f * (1 - lift))), r3(k * (0.96f + 0.04f * lift)),
                        r3(k * (0.92f + 0.08f * lift)), 1});
}

std::string pieceMeshText(const LevelDescription& d, const Cell&, float centreX, float centreZ, Json& colliderVertices,
                          Json& colliderTriangles) {
    // A grid of (n + 1)^2 points over the piece, moved by the seam warp so that neighbours meet on
    // the same curve, with the skirt's walls under its border.
    const auto surface = [&](int n, Json& vertices, Json& indices, Json* normals, Json* colors) {
        const auto point = [&](int i, int j) {
            const float gx = centreX + (static_cast<float>(i) / n - 0.5f) * d.pieceSize;
            const float gz = centreZ + (static_cast<float>(j) / n - 0.5f) * d.pieceSize;
            const auto w = seamWarp(d, gx, gz);
            return std::array<float, 3>{w[0], bodyHeight(d, w[0], w[1]), w[1]};
        };
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const auto p = point(i, j);
                vertices.push_back(vec(p[0] - centreX, p[1], p[2] - centreZ));
                if (normals) normals->push_back(normalAt(d, p[0], p[2], true));
                if (colors) colors->push_back(skinShade(d, p[0], p[2]));
            }
        const auto at = [n](int i, int j) { return j * (n + 1) + i; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = at(i, j), b = at(i, j + 1), cc = at(i + 1, j + 1), dd = at(i + 1, j);
                for (int k : {a, b, cc, a, cc, dd}) indices.push_back(k);
            }
        std::vector<std::array<int, 2>> edge;
        for (int i = 0; i <= n; ++i) edge.push_back({i, 0});
        for (int j = 1; j <= n; ++j) edge.push_back({n, j});
        for (int i = n - 1; i >= 0; --i) edge.push_back({i, n});
        for (int j = n - 1; j >= 1; --j) edge.push_back({0, j});
        const int base = static_cast<int>(vertices.size());
        for (const auto& e : edge) {
            const auto p = point(e[0], e[1]);
            vertices.push_back(vec(p[0] - centreX, p[1], p[2] - centreZ));
            vertices.push_back(vec(p[0] - centreX, p[1] - kSkirtDepth, p[2] - centreZ));
            if (normals) {
                // The skirt is seen only from outside, leaning like the edge it hangs from.
                const float ox = p[0] - centreX, oz = p[2] - centreZ;
                const float len = std::max(std::sqrt(ox * ox + oz * oz), 1e-3f);
                normals->push_back(vec(ox / len, 0, oz / len));
                normals->push_back(vec(ox / len, 0, oz / len));
            }
            if (colors) {
                const Json c = skinShade(d, p[0], p[2]);
                colors->push_back(c);
                colors->push_back(Json::array({r3(c[0].get<double>() * 0.7), r3(c[1].get<double>() * 0.62),
                                               r3(c[2].get<double>() * 0.6), 1}));
            }
        }
        const int m = static_cast<int>(edge.size());
        for (int k = 0; k < m; ++k) {
            const int top0 = base + 2 * k, bottom0 = top0 + 1;
            const int top1 = base + 2 * ((k + 1) % m), bottom1 = top1 + 1;
            // Both faces, so rays along the ground meet a neighbour's side from either direction:
            // that is how open neighbours are found.
            for (int v : {top0, top1, bottom1, top0, bottom1, bottom0, top0, bottom1, top1, top0, bottom0, bottom1})
                indices.push_back(v);
        }
    };
    colliderVertices = Json::array();
    colliderTriangles = Json::array();
    surface(kCellsPerPiece, colliderVertices, colliderTriangles, nullptr, nullptr);
    Json vertices = Json::array(), indices = Json::array(), normals = Json::array(), colors = Json::array();
    surface(kVisibleCells, vertices, indices, &normals, &colors);
    return meshText(vertices, normals, colors, indices);
}

std::array<std::string, 4> giantMeshTexts(const LevelDescription& d) {
    const Grid g = grid(d);
    const GiantShape s = giantShape(d);
    const float x0 = -std::ceil((s.armEnd[0] + s.armRadius * 2.2f) / kGiantCell) * kGiantCell;
    const float z0 = -std::ceil((-s.headZ + s.headRadius * 1.2f) / kGiantCell) * kGiantCell;
    const float z1 = std::ceil((s.legEndZ + s.legRadius) / kGiantCell) * kGiantCell;
    const int nx = static_cast<int>(std::lround(-2 * x0 / kGiantCell)), nz = static_cast<int>(std::lround((z1 - z0) / kGiantCell));
    const auto px = [&](int i) { return x0 + static_cast<float>(i) * kGiantCell; };
    const auto pz = [&](int j) { return z0 + static_cast<float>(j) * kGiantCell; };
    // Four meshes, one per side of the grid (see GiantPart), so that the play view draws only the
    // ones it sees.
    struct Part {
        Json vertices = Json::array(), normals = Json::array(), colors = Json::array(), indices = Json::array();
        std::vector<int> index;
    };
    std::array<Part, 4> parts;
    for (Part& p : parts) p.index.assign(static_cast<size_t>((nx + 1) * (nz + 1)), -1);
    const auto vertex = [&](Part& part, int i, int j) {
        int& slot = part.index[static_cast<size_t>(j * (nx + 1) + i)];
        if (slot < 0) {
            const float x = px(i), z = pz(j);
            slot = static_cast<int>(part.vertices.size());
            part.vertices.push_back(vec(x, bodyHeight(d, x, z), z));
            part.normals.push_back(normalAt(d, x, z, false));
            part.colors.push_back(skinShade(d, x, z));
        }
        return slot;
    };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            const float cx = px(i) + kGiantCell * 0.5f, cz = pz(j) + kGiantCell * 0.5f;
            if (std::abs(cx) < g.halfW && std::abs(cz) < g.halfD) continue;  // the pieces are there
            const float lowest = std::max({bodyHeight(d, px(i), pz(j)), bodyHeight(d, px(i + 1), pz(j)),
                                           bodyHeight(d, px(i), pz(j + 1)), bodyHeight(d, px(i + 1), pz(j + 1))});
            if (lowest < -2.0f) continue;  // deep under the water
            Part& part = parts[cz < -g.halfD ? GiantHead : cz > g.halfD ? GiantLegs : cx > 0 ? GiantLeft : GiantRight];
            const int a = vertex(part, i, j), b = vertex(part, i, j + 1), c = vertex(part, i + 1, j + 1),
                      e = vertex(part, i + 1, j);
            for (int k : {a, b, c, a, c, e}) part.indices.push_back(k);
        }
    // A wall down from the grid's border, both faces: while the pieces lie lower (closed, or rising)
    // the body's edge reads as solid.
    const auto wall = [&](Part& part, float ax, float az, float bx, float bz) {
        const int base = static_cast<int>(part.vertices.size());
        for (const auto& [x, z] : {std::pair{ax, az}, std::pair{bx, bz}}) {
            const float h = bodyHeight(d, x, z);
            const Json shade = skinShade(d, x, z);
            part.vertices.push_back(vec(x, h, z));
            part.vertices.push_back(vec(x, h - kClosedDrop - 1.0f, z));
            for (int k = 0; k < 2; ++k) {
                part.normals.push_back(vec(0, 0, 1));
                part.colors.push_back(Json::array({r3(shade[0].get<double>() * 0.75),
                                                   r3(shade[1].get<double>() * 0.68), r3(shade[2].get<double>() * 0.66), 1}));
            }
        }
        for (int k : {0, 2, 3, 0, 3, 1, 0, 3, 2, 0, 1, 3}) part.indices.push_back(base + k);
    };
    const int steps = static_cast<int>(std::lround(2 * g.halfW / kGiantCell));
    for (int i = 0; i < steps; ++i) {
        const float xa = -g.halfW + 2 * g.halfW * i / steps, xb = -g.halfW + 2 * g.halfW * (i + 1) / steps;
        wall(parts[GiantHead], xa, -g.halfD, xb, -g.halfD);
        wall(parts[GiantLegs], xa, g.halfD, xb, g.halfD);
    }
    const int stepsZ = static_cast<int>(std::lround(2 * g.halfD / kGiantCell));
    for (int j = 0; j < stepsZ; ++j) {
        const float za = -g.halfD + 2 * g.halfD * j / stepsZ, zb = -g.halfD + 2 * g.halfD * (j + 1) / stepsZ;
        wall(parts[GiantRight], -g.halfW, za, -g.halfW, zb);
        wall(parts[GiantLeft], g.halfW, za, g.halfW, zb);
    }
    std::array<std::string, 4> out;
    for (size_t k = 0; k < parts.size(); ++k)
        out[k] = meshText(parts[k].vertices, parts[k].normals, parts[k].colors, parts[k].indices);
    return out;
}

}  // namespace levelgen
