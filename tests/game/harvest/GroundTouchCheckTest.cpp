// Falling hair pieces: collectable 0.6 s after they first touch the ground, never when they only
// touch other things, and gone as soon as they touch the water.

#include "game/harvest/GroundTouchCheck.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/LayerMasks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using engine::SceneObject;
using engine::Vector3;

namespace {

// Remembers only the first contact. A negative `at` means nothing has been hit yet, and once it is
// set the later contacts of a bouncing piece leave it alone.
struct FirstContact : engine::Component {
    double at = -1;
    void onCollisionEnter(const engine::Collision&) override {
        if (at < 0) at = engine::Time::timeAsDouble();
    }
};

class GroundTouchCheckTest : public testing_support::RuntimeTest {
protected:
    // The box is 1 high and centred at y -0.5, so its top lies at y 0. It is 4 wide, so slabs at x
    // -10, 0 and 10 leave gaps and each piece can only land on its own.
    void slab(const char* name, int layer, float x) {
        SceneObject& o = rt->createObject(name);
        o.setLayer(layer);
        o.transform().setPosition({x, -0.5f, 0});
        o.addComponent<engine::BoxCollider>().setSize({4, 1, 4});
    }
    SceneObject& piece(float x) {
        SceneObject& p = rt->createObject("Piece");
        p.setLayer(LayerMasks::DROPEDHAIR);
        p.transform().setPosition({x, 1.0f, 0});
        p.addComponent<engine::BoxCollider>().setSize(Vector3(0.3f));
        p.addComponent<engine::Rigidbody>();
        p.addComponent<GroundTouchCheck>();
        p.addComponent<FirstContact>();
        return p;
    }
};

TEST_F(GroundTouchCheckTest, OnlyTheGroundMakesAPieceCollectableAndTheWaterTakesItAtOnce) {
    slab("Ground", LayerMasks::GROUND, 0);
    slab("Rock", 0, -10);
    slab("Water", LayerMasks::WATER, 10);
    SceneObject& onGround = piece(0);
    SceneObject& onRock = piece(-10);
    // Held by a Ref because this piece is destroyed during the test; the Ref then tests false,
    // where a plain reference would dangle.
    engine::Ref<SceneObject> inWater(piece(10));
    inWater->getComponent<GroundTouchCheck>()->isTouchedGround = true;  // even a collectable one
    auto* touch = onGround.getComponent<GroundTouchCheck>();
    auto* contact = onGround.getComponent<FirstContact>();

    while (contact->at < 0 && engine::Time::time() < 3) frames(1);
    // The wait above gives up after 3 s, so a piece that never lands fails here instead of hanging
    // the test.
    ASSERT_GE(contact->at, 0);
    EXPECT_FALSE(inWater);
    // Ends 0.02 s early, a little more than one frame, so the flag is not checked right at the
    // moment it flips. The three frames that follow add 0.05 s and carry the clock past the full
    // settle time.
    while (engine::Time::timeAsDouble() < contact->at + GroundTouchCheck::kSettleSeconds - 0.02) {
        EXPECT_FALSE(touch->isTouchedGround);
        frames(1);
    }
    frames(3);
    EXPECT_TRUE(touch->isTouchedGround);
    frames(120);
    // Proves that this piece did land, so the false flag below comes from what it touched and not
    // from a piece still in the air.
    EXPECT_GE(onRock.getComponent<FirstContact>()->at, 0);
    EXPECT_FALSE(onRock.getComponent<GroundTouchCheck>()->isTouchedGround);
}

}  // namespace
