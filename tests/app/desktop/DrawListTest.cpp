#include "app/desktop/DrawList.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;
using desktop::Batch;
using desktop::DrawList;
using desktop::DrawListBuilder;
using desktop::MaterialLook;

namespace {

class DrawListTest : public testing_support::RuntimeTest {
protected:
    DrawListTest() {
        SceneObject& cam = scene().createObject("Camera");
        camera = &cam.addComponent<Camera>();
        cam.transform().setPosition({0, 0, -10});  // looking along +Z
    }

    MeshRenderer& add(const char* name, Mesh& mesh, Material* material, Vector3 position = {0, 0, 0}) {
        SceneObject& o = scene().createObject(name);
        o.transform().setPosition(position);
        o.addComponent<MeshFilter>().setSharedMesh(&mesh);
        auto& r = o.addComponent<MeshRenderer>();
        r.setSharedMaterial(material);
        return r;
    }

    DrawList build(std::optional<int> casterMask = std::nullopt) {
        DrawList list;
        builder.build(RenderWorld::current().renderers(), *camera, list, casterMask);
        return list;
    }

    std::shared_ptr<Material> material(Color c, std::string shader = "Standard") {
        auto m = Material::create(std::move(shader));
        m->setColor(c);
        keep.push_back(m);
        return m;
    }

    Camera* camera = nullptr;
    DrawListBuilder builder;
    std::vector<std::shared_ptr<Material>> keep;
};

TEST_F(DrawListTest, ThousandsOfSimilarMeshesMakeOneBatchWhateverTheirColours) {
    // Hair tufts: one mesh, shared and per-renderer materials of different colours.
    auto green = material(Color::green());
    camera->transform().setPosition({50, 0, -200});  // far enough back to see the whole field
    for (int i = 0; i < 5000; ++i) {
        auto& r = add("Tuft", Mesh::primitive("cube"), green.get(), {float(i % 100), 0, float(i / 100)});
        if (i % 3 == 0) r.material().setColor(Color(0.1f, float(i % 7) / 7.0f, 0.2f));
    }
    const DrawList list = build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].count, 5000);
    EXPECT_EQ(list.instances.size(), 5000u);
    // Each instance keeps its own colour and placement.
    int recoloured = 0;
    for (const auto& inst : list.instances) recoloured += inst.color.r < 0.5f && inst.color.b > 0.1f;
    EXPECT_EQ(recoloured, (5000 + 2) / 3);
}

TEST_F(DrawListTest, BatchesSplitOnMeshTextureLightingAndMirroring) {
    auto plain = material(Color::white());
    auto unlit = material(Color::white(), "Unlit/Color");
    auto textured = material(Color::white());
    textured->setMainTexture("textures/Hair.png");
    add("A", Mesh::primitive("cube"), plain.get());
    add("B", Mesh::primitive("cube"), plain.get());
    add("Sphere", Mesh::primitive("sphere"), plain.get());
    add("Unlit", Mesh::primitive("cube"), unlit.get());
    add("Textured", Mesh::primitive("cube"), textured.get());
    add("Mirrored", Mesh::primitive("cube"), plain.get()).transform().setLocalScale({-1, 1, 1});

    const DrawList list = build();
    ASSERT_EQ(list.batches.size(), 5u);
    int total = 0;
    for (const Batch& b : list.batches) total += b.count;
    EXPECT_EQ(total, 6);
    int mirrored = 0, unlitCount = 0, texturedCount = 0, pairs = 0;
    for (const Batch& b : list.batches) {
        mirrored += b.mirrored;
        unlitCount += !b.lit;
        texturedCount += b.texture == "textures/Hair.png";
        pairs += b.count == 2;
    }
    EXPECT_EQ(mirrored, 1);
    EXPECT_EQ(unlitCount, 1);
    EXPECT_EQ(texturedCount, 1);
    EXPECT_EQ(pairs, 1);  // A and B
}

TEST_F(DrawListTest, TransparentGeometryComesLastFarthestFirst) {
    auto solid = material(Color::white());
    auto glass = material(Color::white());
    glass->setFloat("_Alpha", 0.5f);
    auto tinted = material(Color(1, 1, 1, 0.3f));
    Mesh& cube = Mesh::primitive("cube");
    Mesh& sphere = Mesh::primitive("sphere");
    add("Near glass", cube, glass.get(), {0, 0, 1});
    add("Solid", cube, solid.get(), {0, 0, 50});
    add("Far glass", cube, glass.get(), {0, 0, 20});
    add("Middle tinted", sphere, tinted.get(), {0, 0, 10});
    add("Middle glass", cube, glass.get(), {0, 0, 9});

    const DrawList list = build();
    // Opaque first; then far → near: the two far cubes can't merge across the sphere between them.
    ASSERT_EQ(list.batches.size(), 4u);
    EXPECT_FALSE(list.batches[0].transparent);
    EXPECT_TRUE(list.batches[1].transparent);
    EXPECT_EQ(list.batches[1].mesh, &cube);
    EXPECT_EQ(list.batches[1].count, 1);
    EXPECT_EQ(list.batches[2].mesh, &sphere);
    EXPECT_EQ(list.batches[3].mesh, &cube);
    EXPECT_EQ(list.batches[3].count, 2);  // middle and near glass cubes, in that order
    const auto& near = list.instances[static_cast<size_t>(list.batches[3].first + 1)];
    EXPECT_FLOAT_EQ(near.model[3].z, 1.0f);
    EXPECT_FLOAT_EQ(near.color.a, 0.5f);
}

TEST_F(DrawListTest, LeavesOutWhatTheCameraDoesNotDraw) {
    auto solid = material(Color::white());
    auto faded = material(Color::white());
    faded->setFloat("_Alpha", 0.0f);
    add("Drawn", Mesh::primitive("cube"), solid.get());
    add("Faded out", Mesh::primitive("cube"), faded.get());
    add("Hidden", Mesh::primitive("cube"), solid.get()).sceneObject().setActive(false);
    add("Disabled", Mesh::primitive("cube"), solid.get()).setEnabled(false);
    add("Other layer", Mesh::primitive("cube"), solid.get()).sceneObject().setLayer(5);
    add("No mesh", Mesh::primitive("cube"), solid.get()).getComponent<MeshFilter>()->setSharedMesh(nullptr);
    camera->cullingMask = ~(1 << 5);

    const DrawList list = build();
    ASSERT_EQ(list.instances.size(), 1u);
    camera->cullingMask = -1;
    EXPECT_EQ(build().instances.size(), 2u);
}

TEST_F(DrawListTest, LeavesOutWhatLiesOutsideTheViewButStillCastsItsShadow) {
    // The camera at z -10 looks along +Z with a 60-degree view, a square aspect and a far plane at 1000.
    camera->setAspect(1.0f);
    auto solid = material(Color::white());
    auto water = material(Color::blue(), "Water");
    water->setFloat("_WaveHeight", 2.0f);
    Mesh& cube = Mesh::primitive("cube");
    add("Ahead", cube, solid.get(), {0, 0, 10});
    add("Half in at the edge", cube, solid.get(), {6.0f, 0, 0});  // the view's edge at z 0 is near x 5.8
    add("Behind", cube, solid.get(), {0, 0, -20});
    add("Far left", cube, solid.get(), {-200, 0, 10});
    add("Beyond the far plane", cube, solid.get(), {0, 0, 2000});
    // A sea just below the view (whose bottom edge lies at y -11.5 there) with waves reaching into it.
    auto& sea = add("Sea", Mesh::primitive("plane"), water.get(), {0, -12.5f, 10});
    sea.transform().setLocalScale({0.1f, 1, 0.1f});

    const DrawList list = build(-1);
    int drawn = 0;
    for (const Batch& b : list.batches) drawn += b.count;
    EXPECT_EQ(drawn, 3);  // ahead, at the edge, the sea
    EXPECT_EQ(list.culled, 3);
    // The shadow map still holds every cube: a shadow falls into view from outside it.
    int casting = 0;
    for (const desktop::CasterBatch& b : list.casters) casting += b.count;
    EXPECT_EQ(casting, 5);
}

TEST_F(DrawListTest, ShadowCastersFollowTheRenderersCastingModeAndTheLightsLayers) {
    auto solid = material(Color::white());
    auto glass = material(Color(1, 1, 1, 0.5f));
    auto water = material(Color::blue(), "Water");
    Mesh& cube = Mesh::primitive("cube");
    add("On", cube, solid.get(), {0, 0, 1});
    add("Also on", cube, solid.get(), {4, 0, 1});
    add("Off", cube, solid.get()).shadowCastingMode = ShadowCastingMode::Off;
    add("Two-sided", cube, solid.get()).shadowCastingMode = ShadowCastingMode::TwoSided;
    add("Shadow only", cube, solid.get(), {0, 10, 1}).shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    add("Glass", cube, glass.get());
    add("Water", Mesh::primitive("plane"), water.get());
    add("Unlit layer", cube, solid.get()).sceneObject().setLayer(7);
    add("Out of view", cube, solid.get(), {0, 0, 1}).sceneObject().setLayer(5);
    camera->cullingMask = ~(1 << 5);

    // Without a caster mask nothing is listed for the shadow map.
    EXPECT_TRUE(build().casters.empty());

    const DrawList list = build(~(1 << 7));
    // The camera: everything it sees but the shadow-only renderer and the object on layer 5.
    int seen = 0;
    for (const Batch& b : list.batches) seen += b.count;
    EXPECT_EQ(seen, 7);
    // The casters: On, Also on, Shadow only and Out of view in one batch; Two-sided in its own.
    // Off, the blended glass, the water and the layer the light leaves out cast nothing.
    ASSERT_EQ(list.casters.size(), 2u);
    const desktop::CasterBatch& front = list.casters[0].twoSided ? list.casters[1] : list.casters[0];
    const desktop::CasterBatch& both = list.casters[0].twoSided ? list.casters[0] : list.casters[1];
    EXPECT_EQ(front.count, 4);
    EXPECT_EQ(both.count, 1);
    EXPECT_EQ(front.mesh, &cube);
    EXPECT_EQ(list.instances.size(), static_cast<size_t>(seen + 5));
    EXPECT_GE(front.first, seen);  // after every camera instance
    // The casters' bounds hold the shadow-only cube up at y 10 (a unit cube: up to 10.5).
    ASSERT_TRUE(list.casterBounds.has_value());
    EXPECT_NEAR(list.casterBounds->max().y, 10.5f, 1e-4f);
    EXPECT_NEAR(list.casterBounds->max().x, 4.5f, 1e-4f);
}

TEST_F(DrawListTest, InstancesCarryShadowReceivingWaterAndFlatShading) {
    auto plain = material(Color::white());
    auto flat = material(Color::white());
    flat->setFloat("_FlatShading", 1);
    auto water = material(Color::blue(), "Water");
    water->setFloat("_WaveHeight", 0.3f);
    add("Receiver", Mesh::primitive("cube"), plain.get());
    add("Not receiving", Mesh::primitive("cube"), plain.get(), {0, 0, 3}).receiveShadows = false;
    add("Flat", Mesh::primitive("sphere"), flat.get());
    add("Sea", Mesh::primitive("plane"), water.get());

    const DrawList list = build();
    ASSERT_EQ(list.instances.size(), 4u);
    int receiving = 0, flatShaded = 0, waves = 0;
    for (const auto& inst : list.instances) {
        receiving += inst.emission.w == 1.0f;
        const int bits = static_cast<int>(inst.params.w);
        flatShaded += (bits & desktop::InstanceData::kFlatShading) != 0;
        if (bits & desktop::InstanceData::kWater) {
            ++waves;
            EXPECT_FLOAT_EQ(inst.params.x, 0.3f);  // the wave height set; length and speed as defaults
            EXPECT_FLOAT_EQ(inst.params.y, MaterialLook{}.waveLength);
        }
    }
    EXPECT_EQ(receiving, 3);
    EXPECT_EQ(flatShaded, 1);
    EXPECT_EQ(waves, 1);
}

TEST(MaterialLookTest, ReadsTheParametersTheShadersUse) {
    testing_support::TempDir data;
    engine::RuntimeOptions o;
    o.dataDir = data.path();
    engine::Runtime rt(o);

    const MaterialLook none = MaterialLook::of(nullptr);
    EXPECT_TRUE(none.lit);
    EXPECT_FALSE(none.transparent);
    EXPECT_EQ(none.color, Color::white());

    auto m = Material::create("Standard");
    m->setColor(Color(1, 0.5f, 0, 0.8f));
    m->setFloat("_Alpha", 0.5f);
    m->setColor("_EmissionColor", Color(0, 0, 1, 1));
    MaterialLook look = MaterialLook::of(m.get());
    EXPECT_FLOAT_EQ(look.color.a, 0.4f);  // colour alpha times "_Alpha"
    EXPECT_TRUE(look.transparent);
    EXPECT_EQ(look.emission, Color(0, 0, 1, 1));

    // An opaque colour in the transparent queue still blends; "Unlit" shaders skip the lights.
    auto queued = Material::create("Unlit/Texture");
    queued->setRenderQueue(Material::kTransparentQueue);
    look = MaterialLook::of(queued.get());
    EXPECT_TRUE(look.transparent);
    EXPECT_FALSE(look.lit);
}

}  // namespace
