// The game's collision matrix: the vehicle's trigger, blade and pick-up area pass over the
// ground, the water and the walls without meeting them, the pick-up area and dropped hair pass
// through the tufts, and everything that plays on still meets: the blade and the vehicle the
// tufts, the pick-up area the dropped hair, dropped hair the ground and the water.

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/flow/LayerMasks.h"
#include "game/harvest/GroundTouchCheck.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using engine::SceneObject;
using engine::Vector3;

namespace {

// The names of everything that met this object, trigger or solid.
struct Met : engine::Component {
    std::set<std::string> names;
    void onTriggerEnter(engine::Collider& o) override { names.insert(o.sceneObject().name()); }
    void onTriggerStay(engine::Collider& o) override { names.insert(o.sceneObject().name()); }
    void onCollisionEnter(const engine::Collision& c) override { names.insert(c.sceneObject->name()); }
};

class CollisionMatrixTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override { LayerMasks::applyCollisionMatrix(); }

    Met& slab(const char* name, int layer, const Vector3& at, const Vector3& size) {
        SceneObject& o = rt->createObject(name);
        o.setLayer(layer);
        o.transform().setPosition(at);
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o.addComponent<Met>();
    }
    // A trigger on the vehicle, which is a kinematic body (as in the levels).
    Met& part(SceneObject& vehicle, const char* name, int layer, const Vector3& at) {
        SceneObject& o = rt->createObject(name);
        o.setLayer(layer);
        o.transform().setParent(&vehicle.transform(), false);
        o.transform().setLocalPosition(at);
        return o.addComponent<Met>();
    }
    SceneObject& piece(const char* name, const Vector3& at) {
        SceneObject& p = rt->createObject(name);
        p.setLayer(LayerMasks::DROPEDHAIR);
        p.transform().setPosition(at);
        p.addComponent<engine::BoxCollider>().setSize(Vector3(0.3f));
        p.addComponent<engine::Rigidbody>();
        p.addComponent<GroundTouchCheck>();
        return p;
    }
};

TEST_F(CollisionMatrixTest, TheVehicleMeetsOnlyWhatItPlaysWithAndDroppedHairStillLandsAndDrowns) {
    Met& ground = slab("Ground", LayerMasks::GROUND, {0, -0.5f, 0}, {20, 1, 20});
    Met& water = slab("Water", LayerMasks::WATER, {0, -0.5f, 16}, {20, 1, 10});
    Met& wall = slab("Wall", LayerMasks::WALL, {-0.9f, 0.5f, 0}, {0.5f, 1, 4});
    SceneObject& tuftObject = rt->createObject("Tuft");
    tuftObject.setLayer(LayerMasks::TUFT);
    tuftObject.transform().setPosition({0, 0.5f, 1});
    auto& tuftBox = tuftObject.addComponent<engine::BoxCollider>();
    tuftBox.setSize({1.2f, 1, 1.2f});
    tuftBox.setIsTrigger(true);
    Met& tuft = tuftObject.addComponent<Met>();

    // The vehicle sits on the ground, its trigger, blade and pick-up area reaching into it, into
    // the tuft, the wall and the water.
    SceneObject& vehicle = rt->createObject("Vehicle");
    vehicle.setLayer(LayerMasks::VEHICLE);
    vehicle.transform().setPosition({0, 0, 0});
    vehicle.addComponent<engine::Rigidbody>().setIsKinematic(true);
    auto& own = vehicle.addComponent<engine::BoxCollider>();
    own.setSize({1.4f, 0.8f, 2});
    own.setIsTrigger(true);
    Met& blade = part(vehicle, "Blade", LayerMasks::SAW, {0, 0.1f, 1});
    auto& bladeBox = blade.sceneObject().addComponent<engine::BoxCollider>();
    bladeBox.setSize({2, 0.8f, 0.9f});
    bladeBox.setIsTrigger(true);
    Met& pickup = part(vehicle, "Pickup", LayerMasks::PICKUP, {0, 0.5f, 0});
    auto& area = pickup.sceneObject().addComponent<engine::SphereCollider>();
    area.setRadius(12);  // down into the water too
    area.setIsTrigger(true);

    SceneObject& onGround = piece("Piece", {0, 2, 1});  // falls through the tuft onto the ground
    engine::Ref<SceneObject> intoWater(piece("Sinker", {1, 2, 11.5f}));
    auto* touch = onGround.getComponent<GroundTouchCheck>();

    frames(120);
    EXPECT_EQ(ground.names, (std::set<std::string>{"Piece"}));
    EXPECT_EQ(water.names, (std::set<std::string>{"Sinker"}));
    EXPECT_TRUE(wall.names.empty());
    EXPECT_EQ(tuft.names, (std::set<std::string>{"Vehicle", "Blade"}));
    EXPECT_EQ(pickup.names, (std::set<std::string>{"Piece", "Sinker"}));
    EXPECT_TRUE(touch->isTouchedGround);
    EXPECT_FALSE(intoWater);
}

}  // namespace
