/*
 * Checks that pieces sharing a skin are merged into one drawn mesh without any visible change.
 * Pieces are handed over with settle() and taken back with lift(), and apply() then rebuilds the
 * batches. The tests compare world-space triangles of a batch with those of its pieces, and watch
 * which renderers are on, so that a piece is drawn either by itself or by its batch. The pieces
 * keep their own mesh and transform while hidden, which is what makes the comparison possible.
 */
#include "game/economy/PieceBatches.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::Vector3;

// Pieces under a body that is itself moved, turned and scaled, so that a batch built in the wrong
// space shows it: two darker (closed) ones, one open, each a cube at its own place and turn.
class PieceBatchesTest : public testing_support::RuntimeTest {
protected:
    PieceBatchesTest() {
        body = &scene().createObject("body");
        // A layer other than the default, so the test can tell that a batch takes it over.
        body->setLayer(9);
        body->transform().setPosition({3, -1, 2});
        body->transform().setLocalEulerAngles({0, 30, 0});
        // Equal along X and Z, and the turns are about Y, so the pieces are stretched but not
        // skewed.
        body->transform().setLocalScale({2, 1, 2});
        closedA = &piece("A", {0, -2, 0}, 0, *closed);
        closedB = &piece("B", {5, -2, 0}, 90, *closed);
        open = &piece("C", {0, 0, 5}, 45, *openSkin);
        batches.setParent(body->transform());
    }

    engine::SceneObject& piece(const char* name, Vector3 at, float yaw, engine::Material& skin) {
        engine::SceneObject& p = scene().createObject(name);
        p.transform().setParent(&body->transform(), false);
        p.transform().setLocalPosition(at);
        p.transform().setLocalEulerAngles({0, yaw, 0});
        p.addComponent<engine::MeshFilter>().setSharedMesh(cube);
        auto& r = p.addComponent<engine::MeshRenderer>();
        r.setSharedMaterial(&skin);
        // Switched off to show later that the batch follows its pieces' setting.
        r.receiveShadows = false;
        return p;
    }
    static engine::MeshRenderer& rendererOf(engine::SceneObject& o) { return *o.getComponent<engine::MeshRenderer>(); }
    // Compares skins by address and gives null when no batch uses this one, so callers assert on
    // it before going on.
    engine::SceneObject* batchOf(const engine::Material& skin) const {
        for (engine::SceneObject* o : batches.batchObjects())
            if (rendererOf(*o).sharedMaterial() == &skin) return o;
        return nullptr;
    }
    // The batch's triangles in world space, as the pieces' own would be drawn.
    static std::vector<Vector3> worldVertices(engine::SceneObject& o) {
        const engine::Mesh& m = *o.getComponent<engine::MeshFilter>()->sharedMesh();
        std::vector<Vector3> out;
        // Follows the indices instead of the vertex list, so wrong index offsets in a merged mesh
        // show up as misplaced corners. The 1 in the fourth component makes the matrix apply its
        // translation as well.
        for (std::uint32_t i : m.indices())
            out.emplace_back(o.transform().localToWorldMatrix() * engine::Vector4(m.vertices()[i], 1));
        return out;
    }
    static void expectSameVertices(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
        // Ends this helper on a mismatch, which keeps the loop from reading past the shorter list.
        // The comparison is also by order, so callers list pieces in the order they were settled.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_LT(glm::length(got[i] - want[i]), 1e-4f) << "vertex " << i;
    }

    std::shared_ptr<engine::Mesh> cube = engine::Mesh::cube(2.0f);
    std::shared_ptr<engine::Material> closed = engine::Material::create(), openSkin = engine::Material::create();
    engine::SceneObject* body = nullptr;
    engine::SceneObject *closedA = nullptr, *closedB = nullptr, *open = nullptr;
    // Declared last and so destroyed first, while the mesh and skins above still exist.
    PieceBatches batches;
};

TEST_F(PieceBatchesTest, SettledPiecesAreOneDrawPerSkinInTheirOwnPlacesAndTurns) {
    for (engine::SceneObject* p : {closedA, closedB, open}) batches.settle(p->transform());
    EXPECT_TRUE(rendererOf(*closedA).enabled()) << "nothing changes before apply()";
    batches.apply();

    // Three pieces but two skins, hence two batches.
    ASSERT_EQ(batches.batchObjects().size(), 2u);
    engine::SceneObject* dark = batchOf(*closed);
    ASSERT_NE(dark, nullptr);
    ASSERT_NE(batchOf(*openSkin), nullptr);
    for (engine::SceneObject* p : {closedA, closedB, open}) EXPECT_FALSE(rendererOf(*p).enabled()) << p->name();
    EXPECT_EQ(dark->layer(), 9);
    EXPECT_FALSE(rendererOf(*dark).receiveShadows);

    // A was settled before B, so its triangles come first in the batch.
    std::vector<Vector3> want = worldVertices(*closedA);
    for (const Vector3& v : worldVertices(*closedB)) want.push_back(v);
    expectSameVertices(worldVertices(*dark), want);
    expectSameVertices(worldVertices(*batchOf(*openSkin)), worldVertices(*open));
    // Normals turn with their piece: a face of B (turned 90°) facing world +X in its own space
    // faces along the body's turn of 120° in the batch.
    const engine::Mesh& m = *dark->getComponent<engine::MeshFilter>()->sharedMesh();
    const engine::Mesh& own = *cube;
    // B's vertices follow the n of A in the merged mesh, so vertex i of B is found at n + i.
    const int n = own.vertexCount();
    for (int i = 0; i < n; ++i) {
        // The 3x3 part drops the translation, which must not affect a direction; normalizing
        // removes the body's scale.
        const Vector3 ownWorld = glm::normalize(glm::mat3(closedB->transform().localToWorldMatrix()) * own.normals()[i]);
        const Vector3 batched = glm::normalize(glm::mat3(dark->transform().localToWorldMatrix()) * m.normals()[n + i]);
        EXPECT_LT(glm::length(ownWorld - batched), 1e-4f) << "normal " << i;
    }
}

TEST_F(PieceBatchesTest, ALiftedPieceDrawsItselfAtOnceAndLeavesItsBatchWhichEmptiesAndComesBack) {
    batches.settle(closedA->transform());
    batches.settle(closedB->transform());
    batches.apply();
    engine::SceneObject* dark = batchOf(*closed);
    ASSERT_NE(dark, nullptr);

    // Unlike settle(), this takes effect without apply(): the piece must be visible as soon as it
    // starts to move.
    batches.lift(closedA->transform());
    EXPECT_TRUE(rendererOf(*closedA).enabled());
    EXPECT_FALSE(batches.settled(closedA->transform()));
    batches.apply();
    // The pointer taken before the rebuild is still good, because the batch object is kept and
    // only its contents change.
    expectSameVertices(worldVertices(*dark), worldVertices(*closedB));

    // The piece rises and settles with the open skin: it joins the other batch where it now stands.
    closedA->transform().setLocalPosition({0, 0, 0});
    // Changed while the piece is lifted, so the next settle() finds the new skin and picks the
    // other batch.
    rendererOf(*closedA).setSharedMaterial(openSkin.get());
    batches.lift(closedB->transform());
    batches.settle(closedA->transform());
    batches.apply();
    EXPECT_FALSE(rendererOf(*dark).enabled()) << "an empty batch draws nothing";
    expectSameVertices(worldVertices(*batchOf(*openSkin)), worldVertices(*closedA));

    // B returns to a batch that was emptied, which turns the existing object back on instead of
    // making a third.
    batches.settle(closedB->transform());
    batches.apply();
    EXPECT_TRUE(rendererOf(*dark).enabled());
    EXPECT_EQ(batches.batchObjects().size(), 2u) << "a batch object is made once per skin";
}

TEST_F(PieceBatchesTest, APieceDestroyedWhileSettledIsLeftOutAndOneWithoutAMeshIsNeverTaken) {
    batches.settle(closedA->transform());
    batches.settle(closedB->transform());
    batches.apply();
    // Destroyed without a lift(), so the batches still hold an entry for it. closedA must not be
    // used from here on.
    engine::destroyImmediate(closedA);
    // Taking B out and putting it back gives apply() a change to work on, and the rebuild then
    // meets the destroyed A.
    batches.lift(closedB->transform());
    batches.settle(closedB->transform());
    batches.apply();
    expectSameVertices(worldVertices(*batchOf(*closed)), worldVertices(*closedB));

    engine::SceneObject& bare = scene().createObject("bare");
    bare.transform().setParent(&body->transform(), false);
    // Has a renderer and a known skin but no MeshFilter, so there is nothing to merge.
    bare.addComponent<engine::MeshRenderer>().setSharedMaterial(closed.get());
    batches.settle(bare.transform());
    batches.apply();
    EXPECT_FALSE(batches.settled(bare.transform()));
    // A refused piece keeps drawing itself; hiding it would leave it drawn by nobody.
    EXPECT_TRUE(bare.getComponent<engine::MeshRenderer>()->enabled());
}

}  // namespace
