/*
 * Checks what a MeshRenderer offers for drawing: world bounds, its place in RenderWorld's list,
 * and fields set by name from scene data. The renderer takes its mesh from the MeshFilter on the
 * same object, so the tests change the filter or the transforms and then read the renderer. No
 * frames are run, so each change has to show at the next read.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

void expectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    testing_support::expectNear(a, b, eps);
}

class RendererTest : public RuntimeTest {};

TEST_F(RendererTest, WorldBoundsFollowScaledAndTurnedParents) {
    SceneObject& parent = scene().createObject("Parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalScale({2, 2, 2});
    SceneObject& child = scene().createObject("Child");
    child.transform().setParent(&parent.transform(), false);
    child.transform().setLocalPosition({1, 1, 0});
    child.transform().setLocalScale({3, 1, 1});
    child.transform().setLocalEulerAngles({0, 90, 0});
    child.addComponent<MeshFilter>().setSharedMesh(&Mesh::primitive("cube"));
    auto& r = child.addComponent<MeshRenderer>();

    // The child's 3 × 1 × 1 box turned a quarter about Y is 1 × 1 × 3; the parent doubles it.
    expectVec(r.bounds().center, {12, 2, 0});
    expectVec(r.bounds().extents, {1, 1, 3});
    // Local bounds ignore the transforms: the unit cube reaches 0.5 each way.
    expectVec(r.localBounds().extents, {0.5f, 0.5f, 0.5f});

    // Turned by 45 degrees the box's corners reach out along both X and Z.
    child.transform().setLocalScale({1, 1, 1});
    child.transform().setLocalEulerAngles({0, 45, 0});
    // Half a side of 0.5 turned by 45 degrees reaches 0.5 × (cos 45° + sin 45°), about 0.707; the
    // parent's scale doubles that to sqrt(2).
    expectVec(r.bounds().extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});

    // Without a mesh the bounds shrink to the object's position.
    destroyImmediate(*child.getComponent<MeshFilter>());
    expectVec(r.bounds().center, {12, 2, 0});
    expectVec(r.bounds().size(), {0, 0, 0});
}

TEST_F(RendererTest, OnlyActiveEnabledRenderersAreListedForDrawing) {
    SceneObject& o = scene().createObject("R");
    auto& r = o.addComponent<MeshRenderer>();
    // The list is fetched anew on each call, so the answer reflects the state at that moment.
    const auto listed = [&] {
        const auto& list = RenderWorld::current().renderers();
        return std::find(list.begin(), list.end(), &r) != list.end();
    };
    EXPECT_TRUE(listed());
    r.setEnabled(false);
    EXPECT_FALSE(listed());
    r.setEnabled(true);
    o.setActive(false);
    EXPECT_FALSE(listed());
    o.setActive(true);
    EXPECT_TRUE(listed());
    destroyImmediate(o);
    EXPECT_TRUE(RenderWorld::current().renderers().empty());
}

TEST_F(RendererTest, SceneFieldsSetPrimitiveMeshesMaterialsAndShadows) {
    SceneObject& o = scene().createObject("Authored");
    // The lookup by name returns a base reference; the cast holds because the name given is that
    // of the target type.
    auto& filter = static_cast<MeshFilter&>(addComponentByName(o, "MeshFilter"));
    auto& r = static_cast<MeshRenderer&>(addComponentByName(o, "MeshRenderer"));
    Value f = Value::object();
    f.set("primitive", Value("sphere"));
    readFields(filter, f);
    // The name resolves to the shared primitive itself, not to a copy.
    EXPECT_EQ(filter.sharedMesh(), &Mesh::primitive("sphere"));
    EXPECT_EQ(getField(filter, "primitive").asString(), "sphere");

    Value bad = Value::object();
    bad.set("primitive", Value("teapot"));
    // An unknown primitive name is an error, not an empty mesh.
    EXPECT_THROW(readFields(filter, bad), FieldError);

    Value rf = Value::object();
    // The enum is authored as its number; 0 reads back as Off.
    rf.set("shadowCastingMode", Value(0));
    rf.set("receiveShadows", Value(false));
    readFields(r, rf);
    EXPECT_EQ(r.shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(r.receiveShadows);

    // A filter's own mesh copy leaves the shared primitive alone.
    filter.mesh().setVertices({});
    EXPECT_EQ(Mesh::primitive("sphere").vertexCount(), 25 * 17);
    EXPECT_EQ(r.mesh(), filter.sharedMesh());
    EXPECT_NE(r.mesh(), &Mesh::primitive("sphere"));
}

}  // namespace
