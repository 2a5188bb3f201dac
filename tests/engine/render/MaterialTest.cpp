/*
 * Checks when renderers share one Material, when a renderer gets a private copy, and how a
 * material is read from a JSON file. makeRenderer puts a cube with a renderer into the fixture's
 * scene, and the tests compare the addresses and values that sharedMaterial() and material() give
 * back. Reading sharedMaterial() leaves the slot as it is, while the first material() call
 * replaces its content with a copy, so the order of these calls matters in each test.
 */
#include "engine/render/Material.h"

#include "engine/assets/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

class MaterialTest : public RuntimeTest {
protected:
    // Passing null for m leaves the slot empty, which the tests of the default copy rely on.
    MeshRenderer& makeRenderer(const std::string& name, Material* m) {
        SceneObject& o = scene().createObject(name);
        o.addComponent<MeshFilter>().setSharedMesh(&Mesh::primitive("cube"));
        auto& r = o.addComponent<MeshRenderer>();
        r.setSharedMaterial(m);
        return r;
    }
};

TEST_F(MaterialTest, SharedChangesReachEveryUserAndMaterialCopiesOnFirstAccess) {
    auto shared = Material::create("Building");
    shared->setName("Site");
    shared->setFloat("_Alpha", 1.0f);
    shared->setColor("_EmissionColor", Color(0.2f, 0.3f, 0.4f, 1));
    shared->setRenderQueue(Material::kTransparentQueue);
    MeshRenderer& a = makeRenderer("A", shared.get());
    MeshRenderer& b = makeRenderer("B", shared.get());

    a.sharedMaterial()->setFloat("_Alpha", 0.6f);  // through the shared material: both see it
    EXPECT_FLOAT_EQ(b.sharedMaterial()->getFloat("_Alpha"), 0.6f);

    // The copy takes the values of this moment: _Alpha is 0.6 from the change above, not the 1.0
    // set at first. From here on a's slot holds the copy, while b still points at the shared
    // material.
    Material& own = a.material();
    EXPECT_NE(&own, shared.get());
    EXPECT_EQ(&a.material(), &own);  // made once
    EXPECT_EQ(a.sharedMaterial(), &own);
    EXPECT_TRUE(a.hasOwnMaterial());
    EXPECT_EQ(b.sharedMaterial(), shared.get());
    // The suffix is added to the material's name, "Site", not to its shader name, "Building".
    EXPECT_EQ(own.name(), "Site (Instance)");
    EXPECT_EQ(own.shader(), "Building");
    EXPECT_EQ(own.renderQueue(), Material::kTransparentQueue);
    EXPECT_FLOAT_EQ(own.getFloat("_Alpha"), 0.6f);
    EXPECT_EQ(own.getColor("_EmissionColor"), Color(0.2f, 0.3f, 0.4f, 1));

    own.setFloat("_Alpha", 0.0f);
    own.setColor(Color::red());
    EXPECT_FLOAT_EQ(shared->getFloat("_Alpha"), 0.6f);
    EXPECT_EQ(shared->color(), Color::white());
    // setColor without a name writes the "_Color" parameter, so both ways of reading give red.
    EXPECT_EQ(own.getColor("_Color"), Color::red());

    // Assigning a shared material again drops the copy; the next access copies afresh.
    a.setSharedMaterial(shared.get());
    EXPECT_FALSE(a.hasOwnMaterial());
    // The dropped copy had _Alpha 0.0, so reading 0.6 shows that a new copy was made from the
    // shared material.
    EXPECT_FLOAT_EQ(a.material().getFloat("_Alpha"), 0.6f);
}

TEST_F(MaterialTest, UnsetParametersReadAsZeroAndAnEmptySlotGetsADefaultCopy) {
    auto m = Material::create();
    EXPECT_FALSE(m->hasProperty("_Alpha"));
    EXPECT_FLOAT_EQ(m->getFloat("_Alpha"), 0.0f);
    EXPECT_EQ(m->getColor("_Tint"), Color::clear());
    // "_Color" is there from creation, unlike the other parameters, which exist once they are set.
    EXPECT_TRUE(m->hasProperty("_Color"));
    m->setFloat("_Alpha", 0.5f);
    EXPECT_TRUE(m->hasProperty("_Alpha"));

    MeshRenderer& r = makeRenderer("Empty", nullptr);
    EXPECT_EQ(r.sharedMaterial(), nullptr);
    // With nothing to copy from, material() still returns a usable material and stores it in the
    // slot, white by default.
    Material& own = r.material();
    EXPECT_EQ(r.sharedMaterial(), &own);
    EXPECT_EQ(own.color(), Color::white());
}

TEST_F(MaterialTest, ACopyLivesAsLongAsSomeRendererUsesIt) {
    auto shared = Material::create();
    MeshRenderer& piece = makeRenderer("Piece", shared.get());
    MeshRenderer& block = makeRenderer("Block", nullptr);
    piece.material().setColor(Color::blue());
    // The copy is handed on through sharedMaterial(), so the block uses the very same object;
    // calling material() on the block would give it one of its own.
    block.setSharedMaterial(piece.sharedMaterial());  // the block shows the piece's colour
    // The Ref watches the material without keeping it alive: it turns false at the end of the test
    // although it is still in scope.
    Ref<Material> copy(piece.sharedMaterial());

    destroy(piece.sceneObject());
    // destroy() is deferred, so frames must run before the piece is gone and its use of the copy
    // has ended.
    frames(2);
    ASSERT_TRUE(copy);
    EXPECT_EQ(block.sharedMaterial(), copy.get());
    EXPECT_EQ(block.sharedMaterial()->color(), Color::blue());

    block.setSharedMaterial(shared.get());  // the last user lets go
    frames(1);
    EXPECT_FALSE(copy);
}

TEST_F(MaterialTest, MaterialFilesGiveShaderQueueAndParameters) {
    testing_support::TempDir assets;
    assets.write("materials/Hair.json", R"({"type": "Material", "fields": {
        "shader": "Unlit/Transparent", "renderQueue": 3000, "mainTexture": "textures/Hair.png",
        "floats": {"_Alpha": 0.25, "_Glossiness": 0.5},
        "colors": {"_EmissionColor": "#FF000080", "_Tint": [0, 1, 0]}, "color": [0.5, 0.5, 0.5, 1]}})");
    // "high" is text where a number is expected, so loading this file has to throw.
    assets.write("materials/Bad.json", R"({"type": "Material", "fields": {"floats": {"_Alpha": "high"}}})");
    // The old runtime must be gone before the next one is built; assigning directly would
    // construct the second while the first still lives. The assets folder is handed over at
    // construction.
    rt.reset();
    RuntimeOptions o;
    o.assetsDir = assets.path();
    rt = std::make_unique<Runtime>(o);

    auto* m = Resources::load<Material>("materials/Hair.json");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->isRuntimeAsset());
    EXPECT_EQ(m->shader(), "Unlit/Transparent");
    EXPECT_TRUE(m->isTransparent());
    EXPECT_EQ(m->mainTexture(), "textures/Hair.png");
    EXPECT_FLOAT_EQ(m->getFloat("_Alpha"), 0.25f);
    EXPECT_FLOAT_EQ(m->getFloat("_Glossiness"), 0.5f);
    // The last two hex digits are the alpha: 80 hex is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(m->getColor("_EmissionColor").a, 128.0f / 255.0f, 1e-4f);
    // "_Tint" lists three numbers, so alpha falls back to 1.
    EXPECT_EQ(m->getColor("_Tint"), Color(0, 1, 0, 1));
    EXPECT_EQ(m->color(), Color(0.5f, 0.5f, 0.5f, 1));

    try {
        (void)Resources::load("materials/Bad.json");
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        // The message has to name both the file and the parameter, or the faulty entry would be
        // hard to find.
        const std::string text = e.what();
        EXPECT_NE(text.find("materials/Bad"), std::string::npos) << text;
        EXPECT_NE(text.find("_Alpha"), std::string::npos) << text;
    }
}

}  // namespace
