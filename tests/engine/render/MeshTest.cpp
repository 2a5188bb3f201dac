/*
 * Checks the generated meshes, the Mesh setters, the shared primitives and the loading of mesh
 * files. Generators are compared with a table of counts and bounds, then each triangle is tested
 * against its vertex normals, since a wrong winding would show the back side. The setter tests
 * expect bad data to throw, whereas a file with bad data still loads, without the bad parts and
 * with errors in the log.
 */
#include "engine/render/Mesh.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

void expectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    testing_support::expectNear(a, b, eps);
}

// One row of the generator table. make is a function, so each mesh is built inside the loop, under
// the trace that names its case.
struct GeneratorCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    int vertices;
    int triangles;
    Vector3 boundsMin;
    Vector3 boundsMax;
};

class MeshTest : public RuntimeTest {};

TEST_F(MeshTest, GeneratorsHaveExpectedCountsBoundsAndOutwardWinding) {
    // Counts follow from the grid. A cube has 6 faces of 4 corners and 2 triangles, so 24 and 12,
    // with no corners shared between faces. The 2 × 3 plane has 3 × 4 vertices and 2 × 3 × 2
    // triangles. The 4 × 4 terrain has 5 × 5 vertices and 32 triangles, and its height x / 2 at x
    // = ±5 gives the bounds ±2.5.
    const GeneratorCase cases[] = {
        {"cube", [] { return Mesh::cube(2.0f); }, 24, 12, {-1, -1, -1}, {1, 1, 1}},
        // 8 segments, 4 rings: 9 × 5 vertices; 2 middle rows of quads plus one triangle per segment at each
        // pole.
        {"sphere",
         [] { return Mesh::sphere(1.5f, 8, 4); },
         45,
         8 * 2 * 2 + 2 * 8,
         {-1.5f, -1.5f, -1.5f},
         {1.5f, 1.5f, 1.5f}},
        // Side rings 2 × 9, caps 2 × (1 + 9); side quads 8 × 2, caps 2 × 8.
        {"cylinder",
         [] { return Mesh::cylinder(0.5f, 2.0f, 8); },
         18 + 20,
         16 + 16,
         {-0.5f, -1, -0.5f},
         {0.5f, 1, 0.5f}},
        // Ring 9 + 8 apex vertices, base 1 + 9; 8 side and 8 base triangles.
        {"cone", [] { return Mesh::cone(1.0f, 3.0f, 8); }, 17 + 10, 16, {-1, -1.5f, -1}, {1, 1.5f, 1}},
        {"plane", [] { return Mesh::plane(4.0f, 6.0f, 2, 3); }, 12, 12, {-2, 0, -3}, {2, 0, 3}},
        {"quad", [] { return Mesh::quad(2.0f, 1.0f); }, 4, 2, {-1, -0.5f, 0}, {1, 0.5f, 0}},
        {"terrain",
         [] { return Mesh::terrain(10.0f, 10.0f, 4, 4, [](float x, float) { return x * 0.5f; }); },
         25,
         32,
         {-5, -2.5f, -5},
         {5, 2.5f, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        EXPECT_EQ(m->vertexCount(), c.vertices);
        EXPECT_EQ(m->triangleCount(), c.triangles);
        // These two must hold before going on, because the loops below use one index for both
        // positions and normals.
        ASSERT_EQ(m->normals().size(), m->vertices().size());
        ASSERT_EQ(m->uvs().size(), m->vertices().size());
        expectVec(m->bounds().min(), c.boundsMin);
        expectVec(m->bounds().max(), c.boundsMax);

        // Every triangle is non-degenerate and winds so that cross(b − a, c − a) points the way
        // its vertex normals do (the front side faces out of a closed shape).
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& idx = m->indices();
        for (size_t t = 0; t < idx.size(); t += 3) {
            // The length of this cross product is twice the triangle's area, so a value near zero
            // means that corners coincide or lie on one line.
            const Vector3 face = math::cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]);
            ASSERT_GT(math::magnitude(face), 1e-6f) << "triangle " << t / 3;
            // The sum is not divided by three, since only the sign of the dot product counts.
            const Vector3 avg = n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]];
            ASSERT_GT(math::dot(face, avg), 0.0f) << "triangle " << t / 3 << " winds inwards";
        }
        for (const Vector3& nn : n) ASSERT_NEAR(math::magnitude(nn), 1.0f, 1e-4f);
    }
}

// The shapes are centred on the origin, so a vertex's position also serves as its outward
// direction. The small negative limit allows for rounding where the two are at right angles.
TEST_F(MeshTest, ClosedShapesPointNormalsAwayFromTheCentre) {
    for (auto m : {Mesh::cube(), Mesh::sphere(), Mesh::cylinder(), Mesh::cone()}) {
        SCOPED_TRACE(m->name());
        for (size_t i = 0; i < m->vertices().size(); ++i) {
            // The apex of the cone and the poles sit on the axis; their normals still lean outwards or along
            // it.
            ASSERT_GE(math::dot(m->normals()[i], m->vertices()[i]), -1e-5f) << "vertex " << i;
        }
    }
}

TEST_F(MeshTest, TerrainFollowsTheHeightFunctionWithUpwardNormals) {
    auto m = Mesh::terrain(8.0f, 4.0f, 8, 4, [](float x, float z) { return 0.25f * x + 0.1f * z * z; });
    for (const Vector3& p : m->vertices()) EXPECT_NEAR(p.y, 0.25f * p.x + 0.1f * p.z * p.z, 1e-5f);
    // The steepest point is at z = ±2, with slopes 0.25 and 0.4; there the normal's y is 1 /
    // sqrt(1.2225), about 0.90, well above the limit.
    for (const Vector3& nn : m->normals()) EXPECT_GT(nn.y, 0.5f);
    // On the plain slope y = x / 4 the normal is (−1, 4, 0) normalised.
    auto slope = Mesh::terrain(4.0f, 4.0f, 2, 2, [](float x, float) { return 0.25f * x; });
    // 2 × 2 cells make 3 × 3 vertices, and index 4 is the middle one, with neighbours on every
    // side.
    expectVec(slope->normals()[4], math::normalized({-1, 4, 0}));

    // Zero cells along one side and a missing height function are both refused.
    EXPECT_THROW(Mesh::terrain(1, 1, 0, 1, [](float, float) { return 0.0f; }), std::invalid_argument);
    EXPECT_THROW(Mesh::terrain(1, 1, 1, 1, nullptr), std::invalid_argument);
}

TEST_F(MeshTest, SettersCheckTheirDataAndKeepBoundsCurrent) {
    auto m = SharedAsset::makeShared<Mesh>();
    m->setVertices({{0, 0, 0}, {2, 0, 0}, {0, 3, -1}});
    // The corners span (0, 0, −1) to (2, 3, 0), which gives this centre and the size below.
    expectVec(m->bounds().center, {1, 1.5f, -0.5f});
    expectVec(m->bounds().size(), {2, 3, 1});
    EXPECT_THROW(m->setIndices({0, 1}), std::invalid_argument);     // not a whole triangle
    EXPECT_THROW(m->setIndices({0, 1, 3}), std::invalid_argument);  // past the last vertex
    // One normal for three vertices: the counts must match.
    EXPECT_THROW(m->setNormals({{0, 1, 0}}), std::invalid_argument);
    m->setIndices({0, 2, 1});
    m->recalculateNormals();
    // With the order 0, 2, 1 the edges are (0, 3, −1) and (2, 0, 0). Their cross product is (0,
    // −2, −6), of length sqrt(40), which normalises to these values.
    expectVec(m->normals()[0], {0, -0.316228f, -0.948683f});
    const auto before = m->version();
    m->setVertices({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
    // The version grows with the change, so a holder of the old number can tell that the data is
    // different. The bounds follow without a separate call.
    EXPECT_GT(m->version(), before);
    expectVec(m->bounds().min(), {5, 5, 5});
}

TEST_F(MeshTest, PrimitivesAreSharedWithinARuntime) {
    Mesh& a = Mesh::primitive("cube");
    // Comparing addresses proves that the same object comes back, not merely an equal one.
    EXPECT_EQ(&a, &Mesh::primitive("cube"));
    EXPECT_EQ(a.primitiveName(), "cube");
    EXPECT_EQ(a.vertexCount(), 24);
    EXPECT_NE(static_cast<Mesh*>(&a), &Mesh::primitive("sphere"));
    try {
        (void)Mesh::primitive("capsule");
        FAIL() << "no throw";
    } catch (const std::invalid_argument& e) {
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(std::string(e.what()).rfind("[Mesh::primitive]", 0), 0u) << e.what();
    }
    // A clone is an independent run-time copy.
    auto copy = a.clone();
    EXPECT_TRUE(copy->isRuntimeAsset());
    EXPECT_TRUE(copy->primitiveName().empty());
    // Emptying the clone must not reach the primitive, which other users share.
    copy->setVertices({});
    EXPECT_EQ(a.vertexCount(), 24);
}

TEST_F(MeshTest, MeshFilesLoadAndBadIndicesAreDroppedWithAnError) {
    testing_support::TempDir assets;
    // The indices stand before the vertices here, so loading must not depend on the order of the
    // fields.
    assets.write("meshes/Tri.json", R"({"type": "Mesh", "fields": {
        "indices": [0, 1, 2], "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]]}})");
    // Two things are wrong: index 7 with only three vertices, and one uv for three vertices.
    assets.write("meshes/Bad.json", R"({"type": "Mesh", "fields": {
        "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "indices": [0, 1, 7], "uvs": [[0, 0]]}})");
    rt.reset();
    RuntimeOptions o;
    o.assetsDir = assets.path();
    rt = std::make_unique<Runtime>(o);

    auto* tri = Resources::load<Mesh>("meshes/Tri.json");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->triangleCount(), 1);
    ASSERT_EQ(tri->normals().size(), 3u);  // calculated: the triangle faces −Z
    // The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, −1).
    expectVec(tri->normals()[0], {0, 0, -1});
    expectVec(tri->bounds().max(), {1, 1, 0});

    // The capture has to exist before the load, or the messages would be missed.
    LogCapture log;
    // The path works without its extension too, and the log names the mesh in this short form.
    auto* bad = Resources::load<Mesh>("meshes/Bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->triangleCount(), 0);
    EXPECT_TRUE(bad->uvs().empty());
    // Two faults in the file, two messages.
    EXPECT_EQ(log.countContaining("[Mesh::awake] mesh 'meshes/Bad'"), 2);
}

}  // namespace
