// The shop of level 1 as a player meets it: parked beside any of its walls the vehicle is in the
// shop's zone (shown by a pad on the ground), and driven at the shop it stops at the walls instead
// of driving into them.

#include "tests/game/play/LevelPlay.h"

#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/cameras/CloseUpFraming.h"
#include "game/economy/BarberShopController.h"
#include "game/flow/LayerMasks.h"
#include "game/harvest/HairCut.h"

#include <array>
#include <cmath>

using engine::Vector2;
using engine::Vector3;
namespace math = engine::math;

namespace level_play {
namespace {

class TriggerZoneTest : public LevelPlay {
protected:
    void SetUp() override {
        loadLevel(1);
        for (HairCut* t : rt->findObjectsOfType<HairCut>(true)) engine::destroyImmediate(t->sceneObject());
        untilReleased();
        shop = rt->findObjectOfType<BarberShopController>();
        ASSERT_NE(shop, nullptr);
        agent = vehicle->getComponent<engine::NavMeshAgent>();
        ASSERT_GT(agent->footprint.x, 0.0f);
        // The buildings' walls stand on the border layer, which the vehicle is given.
        ASSERT_EQ(agent->obstacleMask & LayerMasks::BORDER, LayerMasks::BORDER);
        engine::SceneObject* pad = shop->transform().find("ZonePad") ? &shop->transform().find("ZonePad")->sceneObject() : nullptr;
        ASSERT_NE(pad, nullptr) << "the zone is not shown on the ground";
        walls = CloseUpFraming::drawnBounds(shop->sceneObject(), {pad});
        const engine::Bounds shown = pad->getComponent<engine::MeshRenderer>()->bounds();
        EXPECT_GT(shown.size().x, walls.size().x + 2.0f);
        EXPECT_GT(shown.size().z, walls.size().z + 2.0f);
    }
    // The vehicle's plan at its pose now: the rectangle's corners and edge midpoints.
    std::array<Vector3, 8> plan() const {
        std::array<Vector3, 8> p{};
        const engine::Transform& t = vehicle->transform();
        Vector3 f = t.forward();
        f.y = 0;
        const engine::Quaternion q = math::lookRotation(f, math::kUp);
        int i = 0;
        for (const float sx : {-1.0f, 0.0f, 1.0f})
            for (const float sz : {-1.0f, 0.0f, 1.0f}) {
                if (sx == 0 && sz == 0) continue;
                p[static_cast<size_t>(i++)] =
                    t.position() + q * Vector3(agent->footprintCenter.x + sx * agent->footprint.x * 0.5f, 0,
                                               agent->footprintCenter.z + sz * agent->footprint.z * 0.5f);
            }
        return p;
    }
    bool overWalls() const {
        for (const Vector3& p : plan())
            if (p.x > walls.min().x + 0.05f && p.x < walls.max().x - 0.05f && p.z > walls.min().z + 0.05f &&
                p.z < walls.max().z - 0.05f)
                return true;
        return false;
    }

    BarberShopController* shop = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Bounds walls;
};

TEST_F(TriggerZoneTest, ParkedBesideAnyWallTheVehicleIsInTheShopsZone) {
    const Vector3 home = vehicle->transform().position();
    // Beside each wall, lengthwise along it, its side 0.3 from the wall.
    struct Side {
        const char* name;
        Vector3 normal;
    };
    const Side sides[] = {{"+X", {1, 0, 0}}, {"-X", {-1, 0, 0}}, {"+Z", {0, 0, 1}}, {"-Z", {0, 0, -1}}};
    for (const Side& s : sides) {
        SCOPED_TRACE(s.name);
        const float reach = std::fabs(s.normal.x) > 0 ? walls.extents.x : walls.extents.z;
        const Vector3 along(s.normal.z, 0, -s.normal.x);
        vehicle->transform().setRotation(math::lookRotation(along, math::kUp));
        const Vector3 at = walls.center + s.normal * (reach + 0.3f + agent->footprint.x * 0.5f) -
                           along * agent->footprintCenter.z;
        agent->warp({at.x, walls.min().y, at.z});
        frames(10);
        EXPECT_FALSE(overWalls());
        EXPECT_TRUE(shop->unstack) << "parked beside the wall at " << math::toString(vehicle->transform().position());
        agent->warp(home);
        frames(10);
        EXPECT_FALSE(shop->unstack);
    }
}

TEST_F(TriggerZoneTest, DrivenAtTheShopTheVehicleStopsAtTheWallsInItsZone) {
    // From 8 units in front of the shop (world +Z), up the screen (world -Z), for three seconds.
    vehicle->transform().setRotation(math::euler(0, 180, 0));
    agent->warp({walls.center.x, walls.min().y, walls.max().z + 8.0f});
    frames(2);
    steer({0, 1});
    bool reached = false;
    Vector3 before = vehicle->transform().position();
    float lastMove = 1;
    for (int f = 0; f < 180; ++f) {
        frames(1);
        ASSERT_FALSE(overWalls()) << "the vehicle drove into the shop at frame " << f;
        reached = reached || shop->unstack;
        lastMove = math::distance(before, vehicle->transform().position());
        before = vehicle->transform().position();
    }
    EXPECT_TRUE(reached) << "the shop's zone was never entered";
    EXPECT_TRUE(shop->unstack);
    EXPECT_LT(lastMove, 1e-3f) << "the vehicle is not standing at the wall";
}

TEST_F(TriggerZoneTest, DrivenSlantwiseAtAWallTheVehicleSlidesAlongIt) {
    // From in front of the shop (world +Z) and off to one side, at the front wall: slanted, the
    // vehicle meets the wall, stays out of it and slides along it toward the far side.
    struct Approach {
        const char* name;
        float side;   // start this far off the wall's middle along X
        Vector2 dir;  // on the screen: up is world -Z, right is world -X
    };
    const float s45 = std::sqrt(0.5f);
    const Approach cases[] = {{"from +X, 45 degrees", 1, {s45, s45}},
                              {"from -X, 45 degrees", -1, {-s45, s45}},
                              {"from +X, 30 degrees off the wall's normal", 1, {0.5f, 0.866f}}};
    for (const Approach& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        frames(1);
        vehicle->transform().setRotation(math::euler(0, 180, 0));
        agent->warp({walls.center.x + c.side * walls.extents.x, walls.min().y, walls.max().z + 4.0f});
        frames(2);
        steer(c.dir);
        float touchedAt = 0;
        bool touched = false;
        for (int f = 0; f < 150; ++f) {
            frames(1);
            ASSERT_FALSE(overWalls()) << "the vehicle drove into the shop at frame " << f;
            const Vector3 p = vehicle->transform().position();
            // At the wall: the vehicle's front is against the face (its centre no longer nears it).
            if (!touched && shop->unstack && p.z < walls.max().z + agent->footprint.z) {
                touched = true;
                touchedAt = p.x;
            }
        }
        ASSERT_TRUE(touched) << "the wall was never reached";
        const float slid = (vehicle->transform().position().x - touchedAt) * -c.side;
        EXPECT_GT(slid, walls.extents.x) << "the vehicle did not slide along the wall (it went " << slid << ")";
    }
}

}  // namespace
}  // namespace level_play
