// Collider shapes: world bounds under placement and scale, and authoring by registered fields.

#include "engine/assets/Instantiate.h"
#include "engine/assets/Scenes.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A class and not an alias, so the parameterised fixture below can derive from it and share the
// same scene and body helpers.
class ColliderTest : public physics_test::PhysicsTest {};

// Compares by distance, so the tolerance limits the length of the whole error and not the error
// per axis. The messages carry the case name and the actual value because several cases share this
// helper.
void expectBounds(const Bounds& b, const Vector3& center, const Vector3& size, const char* what) {
    EXPECT_NEAR(math::distance(b.center, center), 0, 1e-4f)
        << what << ": centre " << math::toString(b.center);
    EXPECT_NEAR(math::distance(b.size(), size), 0, 1e-4f) << what << ": size " << math::toString(b.size());
}

TEST_F(ColliderTest, MeshColliderBoundsFollowItsObjectAndGoWhenDisabled) {
    SceneObject& piece = scene().createObject("Piece");
    piece.transform().setPosition({5, 0, 0});
    piece.transform().setEulerAngles({0, 90, 0});  // +Z turns to +X, +X to -Z
    piece.transform().setLocalScale({2, 1, 1});
    auto& mesh = piece.addComponent<MeshCollider>();
    // The three vertices lie in one plane, so the expected bounds have a height of 0 and are still
    // valid.
    mesh.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}, {0, 1, 2});
    mesh.setCenter({0, 1, 0});
    // Local points (0,1,0) (1,1,0) (0,1,2), scaled (0,1,0) (2,1,0) (0,1,2), turned and moved:
    // (5,1,0) (5,1,-2) (7,1,0).
    expectBounds(mesh.bounds(), {6, 1, -1}, {2, 0, 2}, "mesh");

    // The physics shape agrees: the triangle faces down, so a ray from below hits it.
    RaycastHit hit;
    // From the corner at (5, 0) in X and Z this point is 0.5 along both edges of length 2; 0.25 +
    // 0.25 is below 1, so it is inside the triangle.
    ASSERT_TRUE(Physics::raycast({5.5f, -5, -0.5f}, {0, 1, 0}, 10, Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    // This point is inside the bounds but outside the triangle, as 0.75 + 0.75 is above 1. A miss
    // shows that the shape is the mesh itself and not its box.
    EXPECT_FALSE(Physics::raycast({6.5f, -5, -1.5f}, {0, 1, 0}, 10, Physics::kAllLayers, hit));  // beside it

    mesh.setEnabled(false);
    // A disabled collider reports empty bounds at the origin, not its last ones at (6,1,-1).
    expectBounds(mesh.bounds(), {0, 0, 0}, {0, 0, 0}, "disabled");
}

struct ScaledBoxCase {
    const char* name;
    float parentScale;  // uniform
    Vector3 scale;
    Vector3 euler;
    // The expected bounds are in world space, after the parent's scale, the object's own scale and
    // the turn.
    Vector3 boundsCenter;
    Vector3 boundsSize;
};

class ScaledBoxTest : public ColliderTest, public ::testing::WithParamInterface<ScaledBoxCase> {};

TEST_P(ScaledBoxTest, SizeAndCenterScaleWithTheTransform) {
    const ScaledBoxCase& c = GetParam();
    SceneObject& parent = scene().createObject("Parent");
    parent.transform().setLocalScale(Vector3(c.parentScale));
    SceneObject& o = box("Box", {0, 0, 0}, {1, 2, 1});
    // Passing false keeps the local values, so the parent's scale multiplies into the box instead
    // of being cancelled out.
    o.transform().setParent(&parent.transform(), false);
    o.transform().setLocalScale(c.scale);
    o.transform().setEulerAngles(c.euler);
    o.getComponent<BoxCollider>()->setCenter({0, 0.5f, 0});
    // In the scaled case the size (1,2,1) times (2,3,0.5) gives (2,6,0.5), and the centre height
    // 0.5 times 3 gives 1.5. A yaw of 90 swaps the X and Z sizes. The mirrored case has a scale of
    // -2 but must still report a positive width of 2.
    expectBounds(o.getComponent<BoxCollider>()->bounds(), c.boundsCenter, c.boundsSize, c.name);

    // Rays from outside meet the faces where the bounds say.
    Physics::syncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::raycast({50, c.boundsCenter.y, c.boundsCenter.z}, {-1, 0, 0}, 100, Physics::kAllLayers, hit))
        << c.name;
    // The ray travels towards -X and so meets the +X face: x = 1 in the scaled case, 0.25 once it
    // is turned.
    EXPECT_NEAR(hit.point.x, c.boundsCenter.x + c.boundsSize.x / 2, 1e-3f) << c.name;
    ASSERT_TRUE(
        Physics::raycast({c.boundsCenter.x, 50, c.boundsCenter.z}, {0, -1, 0}, 100, Physics::kAllLayers, hit))
        << c.name;
    // The top face is the centre height plus half the height, 1.5 + 3 = 4.5 in the scaled cases.
    EXPECT_NEAR(hit.point.y, c.boundsCenter.y + c.boundsSize.y / 2, 1e-3f) << c.name;
}

// The parent's scale reaches the collider too; lossy scale (2, 3, 0.5) in the scaled cases.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledBoxTest,
    ::testing::Values(ScaledBoxCase{"unscaled", 1, {1, 1, 1}, {0, 0, 0}, {0, 0.5f, 0}, {1, 2, 1}},
                      ScaledBoxCase{"scaled", 2, {1, 1.5f, 0.25f}, {0, 0, 0}, {0, 1.5f, 0}, {2, 6, 0.5f}},
                      ScaledBoxCase{
                          "scaled and turned", 2, {1, 1.5f, 0.25f}, {0, 90, 0}, {0, 1.5f, 0}, {0.5f, 6, 2}},
                      ScaledBoxCase{"mirrored", 1, {-2, 1, 1}, {0, 0, 0}, {0, 0.5f, 0}, {2, 2, 1}}));

// The zone ends at x = 0.5 and the mover starts at 0.8. Only the mover's scale changes between the
// two steps, so the enter event shows that a new scale alone reaches the physics shape.
TEST_F(ColliderTest, ScaledColliderMeetsATriggerAtItsScaledSize) {
    SceneObject& zone = box("Zone", {0, 0, 0}, Vector3(1), true);
    auto& log = zone.addComponent<physics_test::Recorder>();
    SceneObject& mover = box("Mover", {1.3f, 0, 0}, Vector3(1));
    body(mover, true);
    steps(1);
    EXPECT_TRUE(log.log.empty());                   // 0.3 apart
    mover.transform().setLocalScale({1.8f, 1, 1});  // now reaches to x = 0.4
    steps(1);
    EXPECT_EQ(log.log, std::vector<std::string>{"enter Mover"});
}

TEST_F(ColliderTest, SphereAndCapsuleBounds) {
    SceneObject& s = scene().createObject("S");
    s.transform().setPosition({1, 2, 3});
    s.transform().setLocalScale({1, 3, 2});
    auto& sphere = s.addComponent<SphereCollider>();
    sphere.setRadius(0.5f);
    // A sphere cannot stretch into an ellipsoid, so the radius is 0.5 times the largest scale, 3,
    // and the diameter is 3 along every axis.
    expectBounds(sphere.bounds(), {1, 2, 3}, {3, 3, 3}, "sphere: the largest scale");

    SceneObject& c = scene().createObject("C");
    c.transform().setEulerAngles({0, 0, 90});  // the capsule's Y axis lies along -X
    auto& capsule = c.addComponent<CapsuleCollider>();
    capsule.setRadius(0.5f);
    capsule.setHeight(3);
    // The height covers the round ends as well: the long side is 3, not 3 plus two radii, and the
    // other two are twice the radius.
    expectBounds(capsule.bounds(), {0, 0, 0}, {3, 1, 1}, "capsule");
    EXPECT_THROW(capsule.setDirection(3), std::out_of_range);
}

TEST_F(ColliderTest, CollidersAreAuthoredByTheirRegisteredFields) {
    SceneObject& o = scene().createObject("Authored");
    // Comes back as a plain Component, so the values below can only be set by field name. The cast
    // further down also checks that the name produced the right type.
    Component& c = addComponentByName(o, "BoxCollider");
    readFields(c, json::parse(R"({"size": [4, 1, 4], "center": [0, 2, 0], "isTrigger": true,
                                  "material": {"friction": 0.2, "bounciness": 0.5}})"));
    auto& boxCollider = dynamic_cast<BoxCollider&>(c);
    EXPECT_TRUE(boxCollider.isTrigger());
    EXPECT_EQ(boxCollider.material().bounciness, 0.5f);
    RaycastHit hit;
    // At x = 1.9 the ray hits only because the authored width of 4 reaches to 2. The top is at 2 +
    // 0.5 = 2.5, and being a trigger does not hide the box from the ray.
    ASSERT_TRUE(Physics::raycast({1.9f, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);

    Component& rb = addComponentByName(o, "Rigidbody");
    // The constraints are authored as a plain integer; 112 has to read back as FreezeRotation.
    readFields(rb, json::parse(R"({"mass": 3, "isKinematic": true, "constraints": 112})"));
    EXPECT_EQ(dynamic_cast<Rigidbody&>(rb).constraints(), RigidbodyConstraints::FreezeRotation);
    // The body was added after the collider, which must still find it.
    EXPECT_EQ(boxCollider.attachedRigidbody(), &rb);
    for (const char* type : {"SphereCollider", "CapsuleCollider", "MeshCollider"})
        EXPECT_NE(TypeRegistry::instance().find(type), nullptr) << type;
    // The lookup is by name, so renaming this field would break meshes authored with it.
    EXPECT_NE(TypeRegistry::instance().find("MeshCollider")->findField("triangles"), nullptr);
}

TEST_F(ColliderTest, AScenesCollidersAndBodiesWorkAsAuthored) {
    // The Blade has a collider but no Rigidbody of its own; it moves with its kinematic parent,
    // the Vehicle. The Ground is 1 thick and centred at -0.5, so its top is at y = 0.
    const char* text = R"({"objects":[
      {"id":1,"name":"Ground","layer":14,"position":[0,-0.5,0],
       "components":[{"type":"BoxCollider","fields":{"size":[20,1,20]}}]},
      {"id":2,"name":"Tuft","position":[3,0.5,0],
       "components":[{"type":"BoxCollider","fields":{"isTrigger":true}}]},
      {"id":3,"name":"Vehicle","position":[0,0.5,0],
       "components":[{"type":"Rigidbody","fields":{"isKinematic":true}}]},
      {"id":4,"name":"Blade","parent":3,"layer":10,"position":[1,0,0],
       "components":[{"type":"BoxCollider","fields":{"size":[0.5,0.5,0.5]}}]},
      {"id":5,"name":"Piece","active":false,"position":[-3,2,0],
       "components":[{"type":"BoxCollider","fields":{"size":[0.2,0.2,0.2],"material":{"bounciness":0.3}}},
                     {"type":"Rigidbody","fields":{"mass":0.5}}]}
    ]})";
    Scenes::loadFromText(text, "scenes/Authored.json");
    frames(1);
    SceneObject* tuft = rt->find("Tuft");
    SceneObject* vehicle = rt->find("Vehicle");
    ASSERT_TRUE(tuft && vehicle);
    auto& log = tuft->addComponent<physics_test::Recorder>();
    RaycastHit hit;
    // The mask lets through layer 14 only, which in this scene is the Ground.
    ASSERT_TRUE(Physics::raycast({-3, 10, 0}, {0, -1, 0}, 20, 1 << 14, hit));
    EXPECT_EQ(hit.collider->sceneObject().name(), "Ground");

    // The blade sits 1 ahead of the vehicle, so its centre goes to x = 2.6 and its front edge to
    // 2.85, close to the tuft's centre at 3.
    vehicle->transform().setPosition({1.6f, 0.5f, 0});  // the blade reaches into the tuft
    steps(1);
    // The event names the object that holds the collider, not the Vehicle that holds the body.
    EXPECT_EQ(log.log, std::vector<std::string>{"enter Blade"});

    // The inactive piece, cloned and shown like a tuft's hair, falls to the ground.
    SceneObject* original = nullptr;
    for (SceneObject* o : Scenes::activeScene()->rootObjects())
        if (o->name() == "Piece") original = o;
    ASSERT_NE(original, nullptr);
    SceneObject& clone = instantiate(*original);
    // The clone is made from an inactive object, so it has to be switched on before it can fall.
    clone.setActive(true);
    EXPECT_EQ(clone.getComponent<Rigidbody>()->mass(), 0.5f);
    steps(100);
    // At rest the centre is half the size of 0.2 above the ground's top at 0. The tolerance leaves
    // room for the last of the bounce.
    EXPECT_NEAR(clone.transform().position().y, 0.1f, 0.02f);
}

TEST_F(ColliderTest, BadMeshesAreRefused) {
    auto& mesh = scene().createObject("M").addComponent<MeshCollider>();
    // Two indices do not make a triangle. The next call has three, but index 1 points past the
    // single vertex.
    EXPECT_THROW(mesh.setMesh({{0, 0, 0}}, {0, 0}), std::invalid_argument);
    EXPECT_THROW(mesh.setMesh({{0, 0, 0}}, {0, 0, 1}), std::invalid_argument);
    // A height grid needs at least one cell each way, and here one count is 0.
    EXPECT_THROW(mesh.setHeightFunction([](float, float) { return 0.0f; }, {1, 1}, 0, 2),
                 std::invalid_argument);
    // Authored through fields, a bad mesh is reported and left out of the world.
    LogCapture capture;
    setField(mesh, "vertices", json::parse("[[0,0,0],[1,0,0],[0,0,1]]"));
    // Index 5 is past the three vertices. The report is expected once for both writes, so setting
    // the vertices alone must not raise one.
    setField(mesh, "triangles", json::parse("[0,1,5]"));
    EXPECT_EQ(capture.countContaining("[MeshCollider] the mesh of 'M' is not used"), 1);
    // The ray passes through the triangle those three vertices would span, so an empty result
    // shows that no shape was made from them.
    EXPECT_TRUE(Physics::raycastAll({0.2f, 5, 0.2f}, {0, -1, 0}).empty());
}

}  // namespace
