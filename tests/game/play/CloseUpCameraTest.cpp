// Every close-up camera of the five generated levels (one per building site, one for the upgrade
// building): with the vehicle driven up beside the building, the view shows the whole building
// from outside every collider at every frame of the blend into the close-up, and after it.

#include "tests/game/play/LevelPlay.h"

#include "engine/math/Geometry.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/economy/BuildController.h"
#include "game/economy/UpgradeBuildingController.h"

#include <string>
#include <vector>

using engine::Vector3;
namespace math = engine::math;

namespace level_play {
namespace {

// What is drawn of a building: its meshes, without the flat pad that marks its trigger zone and
// without its camera.
engine::Bounds buildingBounds(engine::SceneObject& building) {
    engine::Bounds b;
    bool any = false;
    for (engine::MeshRenderer* r : building.getComponentsInChildren<engine::MeshRenderer>()) {
        bool skip = false;
        for (engine::Transform* t = &r->transform(); t && t != &building.transform(); t = t->parent())
            skip = skip || t->sceneObject().name() == "TriggerArea" || t->sceneObject().name() == "ZonePad" ||
                   t->sceneObject().getComponent<engine::VirtualCamera>();
        if (skip) continue;
        if (any) b.encapsulate(r->bounds());
        else b = r->bounds();
        any = true;
    }
    EXPECT_TRUE(any) << building.name() << " draws nothing";
    return b;
}

// Why the main camera's view fails the close-up, or empty.
std::string fault(const engine::Camera& camera, const engine::Bounds& b) {
    const Vector3 at = camera.transform().position();
    for (int i = 0; i < 8; ++i) {
        const Vector3 c(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z);
        const Vector3 v = camera.worldToViewportPoint(c);
        if (v.z <= camera.nearClipPlane || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1)
            return fmt::format("corner {0} of the building is out of the view (viewport {1}) from {2}", math::toString(c),
                               math::toString(v), math::toString(at));
    }
    for (engine::Collider* c : engine::Physics::overlapSphere(at, 0.05f, engine::Physics::kAllLayers,
                                                              engine::QueryTriggerInteraction::Ignore))
        if (!c->isTrigger()) return fmt::format("the camera at {0} is inside {1}", math::toString(at), c->sceneObject().name());
    for (const engine::RaycastHit& h : engine::Physics::raycastAll(at + Vector3(0, 300, 0), {0, -1, 0}, 300,
                                                                  engine::Physics::kAllLayers,
                                                                  engine::QueryTriggerInteraction::Ignore))
        if (h.point.y > at.y)
            return fmt::format("the camera at {0} is under {1}", math::toString(at), h.collider->sceneObject().name());
    return {};
}

class CloseUpCameraTest : public LevelPlay, public ::testing::WithParamInterface<int> {
protected:
    // Drives the close-up of `building` (active from here on): the vehicle is put beside it on the
    // camera's side, each frame of the blend is checked, then the vehicle goes back to `home`.
    void visit(engine::SceneObject& building, const Vector3& home) {
        SCOPED_TRACE(building.name());
        building.setActive(true);
        frames(2);
        const engine::Bounds b = buildingBounds(building);
        auto* brain = engine::Camera::main()->getComponent<engine::CameraBrain>();
        ASSERT_NE(brain, nullptr);
        auto* agent = vehicle->getComponent<engine::NavMeshAgent>();
        // Nose to the wall on the camera's side, facing the building.
        vehicle->transform().setRotation(math::euler(0, 180, 0));
        agent->warp({b.center.x, b.min().y, b.max().z + agent->footprint.z * 0.5f + agent->footprintCenter.z + 0.2f});
        engine::VirtualCamera* closeUp = building.getComponentInChildren<engine::VirtualCamera>();
        ASSERT_NE(closeUp, nullptr);
        for (int f = 0; f < 60 * 3; ++f) {
            frames(1);
            if (brain->activeVirtualCamera() != closeUp) {
                ASSERT_LT(f, 10) << "the close-up never took the view";
                continue;
            }
            const std::string why = fault(*engine::Camera::main(), b);
            ASSERT_TRUE(why.empty()) << why << " at frame " << f << (brain->isBlending() ? " of the blend" : " after it");
        }
        agent->warp(home);
        frames(60 * 2);
        building.setActive(false);
    }
};

TEST_P(CloseUpCameraTest, EveryCloseUpShowsItsBuildingFromOutsideThroughoutItsBlend) {
    loadLevel(GetParam());
    untilReleased();
    const Vector3 home = vehicle->transform().position();
    // The start sweep's blend back to the play view is over.
    auto* brain = engine::Camera::main()->getComponent<engine::CameraBrain>();
    for (int i = 0; i < 60 * 10 && brain->isBlending(); ++i) frames(1);
    std::vector<engine::SceneObject*> buildings;
    for (BuildController* c : rt->findObjectsOfType<BuildController>(true)) buildings.push_back(&c->sceneObject());
    for (UpgradeBuildingController* c : rt->findObjectsOfType<UpgradeBuildingController>(true))
        buildings.push_back(&c->sceneObject());
    ASSERT_GE(buildings.size(), 2u);
    for (engine::SceneObject* b : buildings) {
        const bool wasActive = b->activeSelf();
        visit(*b, home);
        if (HasFatalFailure()) return;
        b->setActive(wasActive);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CloseUpCameraTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return fmt::format("Level{0}", i.param); });

}  // namespace
}  // namespace level_play
