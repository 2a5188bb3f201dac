// Ray casts and overlap queries: layer masks, triggers, mesh faces, what moved.

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Casts rays and overlap spheres into a small fixed scene and checks which collider comes back,
// where, and under which masks and settings. RaycastTest builds the scene afresh for each test,
// and RayMaskTest sends one downward ray through it for a table of masks. Above x = 0 such a ray
// enters the zone at y = 3.5, the crate at 2 and the terrain at 0. Transform moves need a step or
// a sync to reach the queries, unless auto sync is on.
constexpr int kTerrain = 14;

class RaycastTest : public physics_test::PhysicsTest {
protected:
    // Terrain (layer 14, top at y = 0), a crate on layer 5 standing on it at x = 0, and a trigger
    // zone on layer 0 around the crate.
    RaycastTest()
        : terrain(box("Terrain", {0, -0.5f, 0}, {20, 1, 20})),
          crate(box("Crate", {0, 1, 0}, {1, 2, 1})),
          zone(box("Zone", {0, 2, 0}, {3, 3, 3}, true)) {
        terrain.setLayer(kTerrain);
        crate.setLayer(5);
    }

    // Members are initialised in the order they are declared, so terrain, crate and zone are
    // created in that order. The overlap test expects its results in the same order.
    SceneObject& terrain;
    SceneObject& crate;
    SceneObject& zone;
};

struct MaskCase {
    const char* name;
    int mask;
    const char* hitName;  // nullptr: no hit
    float hitY;
};

class RayMaskTest : public RaycastTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMaskTest, DownwardRayHitsOnlyTheLayersOfItsMask) {
    const MaskCase& c = GetParam();
    RaycastHit hit;
    // No hit of this ray can have the distance -1, so finding it again after a miss shows that the
    // hit was not written to.
    hit.distance = -1;
    const bool found = Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, c.mask, hit);
    if (!c.hitName) {
        EXPECT_FALSE(found) << c.name;
        EXPECT_EQ(hit.distance, -1) << "a miss leaves the hit alone";
        return;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(hit.collider->sceneObject().name(), c.hitName) << c.name;
    EXPECT_NEAR(hit.point.y, c.hitY, 1e-4f) << c.name;
    EXPECT_NEAR(hit.distance, 10 - c.hitY, 1e-4f) << c.name;
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << c.name;
    EXPECT_EQ(hit.transform(), &hit.collider->transform());
}

// Bit n of a mask stands for layer n. The zone is on layer 0, so the mask of layers 14 and 5 lets
// the ray pass the zone's top at 3.5 and stop at the crate's at 2. Bit 31 is the sign bit of a
// 32-bit int, so "other layers" also tries a negative mask.
INSTANTIATE_TEST_SUITE_P(
    Masks, RayMaskTest,
    ::testing::Values(MaskCase{"terrain only", 1 << kTerrain, "Terrain", 0.0f},
                      MaskCase{"crate and terrain", (1 << kTerrain) | (1 << 5), "Crate", 2.0f},
                      MaskCase{"everything: the trigger zone first", Physics::kAllLayers, "Zone", 3.5f},
                      MaskCase{"other layers", (1 << 3) | (1 << 31), nullptr, 0},
                      MaskCase{"empty mask", 0, nullptr, 0}));

TEST_F(RaycastTest, TriggersAreHitAsTheSettingSays) {
    const Vector3 o(0, 10, 0), down(0, -1, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::queriesHitTriggers());  // the default the game's rays expect
    ASSERT_TRUE(Physics::raycast(o, down, 20, 1 << 0, hit));
    EXPECT_EQ(hit.collider, zone.getComponent<BoxCollider>());

    // With the setting off, a cast that names no interaction passes through the zone, yet Collide
    // given in the call still finds it. Further down the setting is on and Ignore in the call
    // wins.
    Physics::setQueriesHitTriggers(false);
    EXPECT_FALSE(Physics::raycast(o, down, 20, 1 << 0, hit));
    EXPECT_TRUE(Physics::raycast(o, down, 20, 1 << 0, hit, QueryTriggerInteraction::Collide));
    ASSERT_TRUE(Physics::raycast(o, down, 20, Physics::kAllLayers, hit));
    EXPECT_EQ(hit.collider->sceneObject().name(), "Crate");

    Physics::setQueriesHitTriggers(true);
    EXPECT_EQ(
        Physics::raycast(Ray(o, down), 20, Physics::kAllLayers, QueryTriggerInteraction::Ignore)->collider,
        crate.getComponent<BoxCollider>());
}

// The entry points lie 6.5, 8 and 10 from the start. The ray is still inside the zone when it
// meets the crate, and that must neither hide the crate nor list the zone twice.
TEST_F(RaycastTest, RaycastAllListsEachColliderOnceNearestFirst) {
    auto hits = Physics::raycastAll({0, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->sceneObject().name(), "Zone");
    EXPECT_EQ(hits[1].collider->sceneObject().name(), "Crate");
    EXPECT_EQ(hits[2].collider->sceneObject().name(), "Terrain");
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_EQ(Physics::raycastAll({0, 10, 0}, {0, -1, 0}, 7, Physics::kAllLayers).size(),
              1u);  // only within reach
}

TEST_F(RaycastTest, RaysDoNotReportWhatTheyStartInsideOrTooShortOrWithoutDirection) {
    RaycastHit hit;
    // From inside the crate: the terrain below is the first hit.
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, {0, -1, 0}, 5, (1 << kTerrain) | (1 << 5), hit));
    EXPECT_EQ(hit.collider->sceneObject().name(), "Terrain");
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 5, 1 << kTerrain, hit));
    // A zero vector has no direction to normalise, so this cast has to end as a miss, like the one
    // with a negative length below.
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, 0, 0}, 50, Physics::kAllLayers, hit));
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, -1, Physics::kAllLayers, hit));
}

TEST_F(RaycastTest, QueriesSeeMovesAfterTheStepOrASyncAndLayersAtOnce) {
    RaycastHit hit;
    // Position and layer change together so that the next two casts at the old place can tell them
    // apart: mask 5 misses, mask 6 still hits.
    crate.transform().setPosition({5, 1, 0});
    crate.setLayer(6);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 5, hit));  // the layer counts at once
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 6, hit));   // the move not yet
    Physics::syncTransforms();
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 6, hit));

    crate.transform().setPosition({-5, 1, 0});
    steps(1);
    EXPECT_TRUE(Physics::raycast({-5, 10, 0}, {0, -1, 0}, 20, 1 << 6, hit));

    Physics::setAutoSyncTransforms(true);
    crate.transform().setPosition({0, 1, 0});
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 6, hit));
}

TEST_F(RaycastTest, OverlapSphereFindsCollidersInReach) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->sceneObject().name());
        return out;
    };
    // The sphere spans y = -0.3 to 0.7, so it cuts the terrain's top at 0, lies partly in the
    // crate and just passes the zone's bottom at 0.5.
    EXPECT_EQ(names(Physics::overlapSphere({0, 0.2f, 0}, 0.5f)),
              (std::vector<std::string>{"Terrain", "Crate", "Zone"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0.2f, 0}, 0.5f, 1 << kTerrain)),
              std::vector<std::string>{"Terrain"});
    EXPECT_EQ(names(Physics::overlapSphere({0, 3.2f, 0}, 0.1f)), std::vector<std::string>{"Zone"});
    EXPECT_EQ(names(Physics::overlapSphere({0, 3.2f, 0}, 0.1f, Physics::kAllLayers,
                                           QueryTriggerInteraction::Ignore)),
              std::vector<std::string>{});
}

TEST_F(RaycastTest, HeightFunctionMeshIsHitOnItsSurfaceFromAboveOnly) {
    SceneObject& hill = scene().createObject("Hill");
    hill.setLayer(kTerrain);
    hill.transform().setPosition({100, 0, 0});
    // The function takes the mesh's own x and z. It describes a plane, so splitting it into
    // triangles adds no error: world (101.3, -2.2) is local (1.3, -2.2), where the height is 1 +
    // 0.65 - 0.55 = 1.1.
    hill.addComponent<MeshCollider>().setHeightFunction(
        [](float x, float z) { return 1 + 0.5f * x + 0.25f * z; }, {8, 8}, 4, 4);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({101.3f, 20, -2.2f}, {0, -1, 0}, 40, 1 << kTerrain, hit));
    EXPECT_EQ(hit.collider->sceneObject().name(), "Hill");
    EXPECT_NEAR(hit.point.y, 1 + 0.5f * 1.3f + 0.25f * -2.2f, 1e-4f);
    // The normal of a surface y = f(x, z) points along (-df/dx, 1, -df/dz), here (-0.5, 1, -0.25).
    EXPECT_NEAR(math::distance(hit.normal, math::normalized(Vector3(-0.5f, 1, -0.25f))), 0, 1e-4f);
    EXPECT_GE(hit.triangleIndex, 0);
    // From below the ray meets back faces only.
    EXPECT_FALSE(Physics::raycast({101.3f, -20, -2.2f}, {0, 1, 0}, 40, 1 << kTerrain, hit));
    Physics::setQueriesHitBackfaces(true);
    ASSERT_TRUE(Physics::raycast({101.3f, -20, -2.2f}, {0, 1, 0}, 40, 1 << kTerrain, hit));
    EXPECT_LT(hit.normal.y, 0);  // facing the ray
    // Off the mesh: nothing.
    Physics::setQueriesHitBackfaces(false);
    // World x = 105 is local 5, past the mesh's edge at 4. The terrain box shares the layer but
    // ends at x = 10, so it cannot be hit instead.
    EXPECT_FALSE(Physics::raycast({105, 20, 0}, {0, -1, 0}, 40, 1 << kTerrain, hit));
}

TEST_F(RaycastTest, DisabledAndDeactivatedCollidersAreNotHit) {
    RaycastHit hit;
    crate.getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 5, hit));
    crate.getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 5, hit));
    crate.setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 5, hit));
}

}  // namespace
