#include "tools/levelgen/GiantBody.h"
#include "tools/levelgen/LevelScene.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace giant_body_test {

using nlohmann::json;

constexpr int kVisibleCells = 16;   // the drawn surface's cells per piece side
constexpr float kWaterLevel = -0.6f;
constexpr float kClosedDrop = 2.0f;

struct Level {
    levelgen::LevelDescription d;
    std::map<std::string, json> files;
};

Level load(int n) {
    Level l{levelgen::parseFile((testing_support::assetsDir() / fmt::format("levels/Level{0}.json", n)).string()), {}};
    for (const auto& f : levelgen::generateLevel(l.d)) l.files[f.path] = json::parse(f.text);
    return l;
}

const json& pieceMesh(const Level& l, int c, int r) {
    return l.files.at(fmt::format("meshes/Level{0}/Piece_{1}_{2}.json", l.d.number, c, r)).at("fields");
}

float centreX(const Level& l, int c) {
    return static_cast<float>(l.d.columns) * l.d.pieceSize * 0.5f - (static_cast<float>(c) + 0.5f) * l.d.pieceSize;
}

class GiantBody : public testing::TestWithParam<int> {};

// Neighbouring pieces meet on the same curve: the shared edge's points coincide, and the edge
// swings well away from the straight grid line.
TEST_P(GiantBody, NeighboursShareCurvedSeams) {
    const Level l = load(GetParam());
    const int n = kVisibleCells;
    for (int r = 0; r < l.d.rows; ++r)
        for (int c = 0; c + 1 < l.d.columns; ++c) {
            SCOPED_TRACE(fmt::format("pieces {0},{1} and {2},{1}", c, r, c + 1));
            const json& a = pieceMesh(l, c, r).at("vertices");
            const json& b = pieceMesh(l, c + 1, r).at("vertices");
            // Column c lies at larger x: its i = 0 side meets column c + 1's i = n side.
            const float line = centreX(l, c) - l.d.pieceSize * 0.5f;
            float swing = 0;
            for (int j = 0; j <= n; ++j) {
                const json& p = a.at(static_cast<size_t>(j * (n + 1)));
                const json& q = b.at(static_cast<size_t>(j * (n + 1) + n));
                const float ax = p[0].get<float>() + centreX(l, c), bx = q[0].get<float>() + centreX(l, c + 1);
                EXPECT_NEAR(ax, bx, 2e-3);
                EXPECT_NEAR(p[1].get<float>(), q[1].get<float>(), 2e-3);
                EXPECT_NEAR(p[2].get<float>(), q[2].get<float>(), 2e-3);
                swing = std::max(swing, std::abs(ax - line));
            }
            EXPECT_GT(swing, 0.8f);
        }
}

// Every point of every piece stays above the water while the piece is closed (kClosedDrop lower),
// and a closed piece's edge stays below an open neighbour's middle, where the rays run that tell
// open neighbours from closed ones.
TEST_P(GiantBody, ClosedPiecesStayDryAndBelowTheRaysOfOpenOnes) {
    const Level l = load(GetParam());
    for (int r = 0; r < l.d.rows; ++r)
        for (int c = 0; c < l.d.columns; ++c) {
            const json& mesh = pieceMesh(l, c, r);
            const json& v = mesh.at("vertices");
            ASSERT_EQ(mesh.at("normals").size(), v.size());
            ASSERT_EQ(mesh.at("colors").size(), v.size());
            const size_t surface = static_cast<size_t>((kVisibleCells + 1) * (kVisibleCells + 1));
            for (size_t i = 0; i < surface; ++i) {
                const float y = v[i][1].get<float>();
                ASSERT_GT(y - kClosedDrop, kWaterLevel + 0.2f) << c << "," << r << " vertex " << i;
                ASSERT_LT(y - kClosedDrop, 0.0f) << c << "," << r << " vertex " << i;
            }
        }
}

// Around the grid the giant goes on above the water: the head beyond the far edge, the legs
// beyond the near one and an arm on either side.
TEST_P(GiantBody, TheGiantShowsHeadLegsAndArmsAroundTheGrid) {
    const Level l = load(GetParam());
    const float halfW = static_cast<float>(l.d.columns) * l.d.pieceSize * 0.5f;
    const float halfD = static_cast<float>(l.d.rows) * l.d.pieceSize * 0.5f;
    json v = json::array();
    for (const char* part : {"Head", "Legs", "Left", "Right"})
        for (const json& p : l.files.at(fmt::format("meshes/Level{0}/Giant_{1}.json", l.d.number, part)).at("fields").at("vertices"))
            v.push_back(p);
    int head = 0, legs = 0, left = 0, right = 0;
    for (const json& p : v) {
        const float x = p[0].get<float>(), y = p[1].get<float>(), z = p[2].get<float>();
        if (y < kWaterLevel + 0.5f) continue;
        head += z < -halfD - 10 && std::abs(x) < 8;
        legs += z > halfD + 10;
        left += x > halfW + 4;
        right += x < -halfW - 4;
    }
    EXPECT_GT(head, 20);
    EXPECT_GT(legs, 20);
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
}

// Each close-up camera stands above the ground and outside its building, and looks at a point of
// that building.
TEST_P(GiantBody, CloseUpCamerasLookAtTheirBuildingFromOutsideIt) {
    const Level l = load(GetParam());
    const json& objects = l.files.at(fmt::format("scenes/Level{0}.json", l.d.number)).at("objects");
    std::map<int, const json*> byId;
    for (const json& o : objects) byId[o.at("id").get<int>()] = &o;
    const auto world = [&](const json& o) {
        std::array<float, 3> p{0, 0, 0};
        for (const json* at = &o; at;) {
            if (at->contains("position"))
                for (int k = 0; k < 3; ++k) p[static_cast<size_t>(k)] += (*at)["position"][k].get<float>();
            at = at->contains("parent") ? byId.at((*at)["parent"].get<int>()) : nullptr;
        }
        p[1] += kClosedDrop;  // as seen once the piece has opened
        return p;
    };
    int cameras = 0;
    for (const json& o : objects) {
        const std::string name = o.at("name");
        if (name != "BuildingCam" && name != "UpgradeCam") continue;
        ++cameras;
        SCOPED_TRACE(name);
        const json& building = *byId.at(o.at("parent").get<int>());
        const auto cam = world(o), base = world(building);
        EXPECT_GT(cam[1], levelgen::bodyHeight(l.d, cam[0], cam[2]) + 4) << "the camera is in the body";
        const float dx = cam[0] - base[0], dz = cam[2] - base[2];
        EXPECT_GT(std::sqrt(dx * dx + dz * dz), 6.0f) << "the camera is in its building";
        EXPECT_GT(cam[1], base[1] + 6);
        // Its look-at target is a child of the building; following the vehicle, it keeps above and
        // behind it.
        const json& vcam = o.at("components").at(0);
        ASSERT_EQ(vcam.at("type"), "VirtualCamera");
        const json& offset = vcam.at("fields").at("followOffset");
        EXPECT_GT(offset[1].get<float>(), 6.0f);
        EXPECT_GT(offset[2].get<float>(), 6.0f);
        const json& focus = *byId.at(vcam.at("fields").at("lookAt").at("$ref").get<int>());
        EXPECT_EQ(focus.at("parent"), building.at("id"));
    }
    EXPECT_EQ(cameras, static_cast<int>(l.d.buildingSites.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, GiantBody, testing::Range(1, 6));

}  // namespace giant_body_test
