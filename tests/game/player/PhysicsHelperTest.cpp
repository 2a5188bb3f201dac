// PhysicsHelper: rays of the main camera through the pointer, against layers and planes.

#include "game/player/PhysicsHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "game/flow/LayerMasks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace engine;

namespace {

void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    testing_support::expectNear(a, b, eps);
}

// The main camera 20 units above the origin looking straight down; under the screen's centre a
// crate on layer 5 (top at y = 2.5) on the terrain (layer 14, top at y = 0), and far below, out
// of a pointer ray's reach, a box on the player layer.
class PhysicsHelperTest : public testing_support::RuntimeTest {
protected:
    PhysicsHelperTest() {
        SceneObject& cam = scene().createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 20, 0});
        cam.transform().setEulerAngles({90, 0, 0});
        camera = &cam.addComponent<Camera>();
        place("Terrain", {0, -0.5f, 0}, {20, 1, 20}, 14);
        place("Crate", {0, 2, 0}, Vector3(1), 5);
        place("Deep", {0, -1100, 0}, Vector3(50), 9);
        centre = Camera::screenSize() * 0.5f;
        pointAt(centre);
    }
    void place(const std::string& name, const Vector3& p, const Vector3& size, int layer) {
        SceneObject& o = scene().createObject(name);
        o.transform().setPosition(p);
        o.setLayer(layer);
        o.addComponent<BoxCollider>().setSize(size);
    }
    void pointAt(const Vector2& screen) {
        Input::pushMousePosition(screen);
        frames(1);
    }

    Camera* camera = nullptr;
    Vector2 centre;
};

struct MaskCase {
    const char* name;
    int mask;
    const char* hit;  // nullptr: nothing
    float hitY;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class PointerRayTest : public PhysicsHelperTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(PointerRayTest, HitsOnlyTheLayersOfItsMaskWithinReach) {
    const MaskCase& c = GetParam();
    ASSERT_LT(camera->transform().forward().y, -0.999f);
    const std::optional<RaycastHit> hit = PhysicsHelper::raycast(c.mask);
    if (!c.hit) {
        EXPECT_FALSE(hit.has_value()) << c.name << ": hit " << hit->collider->sceneObject().name();
        return;
    }
    ASSERT_TRUE(hit.has_value()) << c.name;
    EXPECT_EQ(hit->collider->sceneObject().name(), c.hit) << c.name;
    expectNear(hit->point, {0, c.hitY, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Masks, PointerRayTest,
    ::testing::Values(MaskCase{"terrain passes the crate", LayerMasks::TERRAIN, "Terrain", 0},
                      MaskCase{"crate layer", 1 << 5, "Crate", 2.5f},
                      MaskCase{"both: the nearer", LayerMasks::TERRAIN | (1 << 5), "Crate", 2.5f},
                      MaskCase{"player layer is out of reach", LayerMasks::PLAYER, nullptr, 0},
                      MaskCase{"border layer holds nothing", LayerMasks::BORDER, nullptr, 0}));

TEST_F(PhysicsHelperTest, PlanePointIsWhereTheLineMeetsThePlaneEvenBehindTheCamera) {
    const Plane ground({0, 1, 0}, {0, 0, 0});
    expectNear(PhysicsHelper::raycastPlane(ground, centre), {0, 0, 0});
    const Vector3 corner = PhysicsHelper::raycastPlane(ground, {0, 0});
    EXPECT_NEAR(corner.y, 0, 1e-3f);
    expectNear(camera->worldToScreenPoint(corner), {0, 0, 20}, 1e-2f);

    // Above the camera: the ray points away, the point lies behind it on the plane.
    const Vector3 behind = PhysicsHelper::raycastPlane(Plane({0, 1, 0}, {0, 30, 0}), centre);
    expectNear(behind, {0, 30, 0});
    // Parallel to the ray: distance 0, the ray's origin on the near plane.
    expectNear(PhysicsHelper::raycastPlane(Plane({1, 0, 0}, {5, 0, 0}), centre),
               {0, 20 - camera->nearClipPlane, 0});

    // The one-argument form follows the pointer: the mouse, or the first touch while there is one.
    pointAt({0, 0});
    expectNear(PhysicsHelper::raycastPlane(ground), corner);
    Input::pushTouch(3, TouchPhase::Began, centre);
    frames(1);
    EXPECT_EQ(PhysicsHelper::pointerPosition(), centre);
    expectNear(PhysicsHelper::raycastPlane(ground), {0, 0, 0});
}

TEST_F(PhysicsHelperTest, WithoutAMainCameraNothingIsHitAndTheFaultIsLogged) {
    camera->sceneObject().setTag("Untagged");
    LogCapture logs;
    expectNear(PhysicsHelper::raycastPlane(Plane({0, 1, 0}, {0, 0, 0})), {0, 0, 0});
    EXPECT_FALSE(PhysicsHelper::raycast(LayerMasks::TERRAIN).has_value());
    EXPECT_EQ(logs.count("[PhysicsHelper::raycastPlane] there is no main camera"), 1);
    EXPECT_EQ(logs.count("[PhysicsHelper::raycast] there is no main camera"), 1);
}

}  // namespace
