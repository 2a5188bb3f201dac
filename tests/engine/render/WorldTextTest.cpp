/*
 * Checks which way a WorldText faces for a given camera. facingRotation() is asked directly,
 * without rendering or running frames, first with faceCamera off, then on for several camera
 * positions.
 */
#include "engine/render/WorldText.h"

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

class WorldTextTest : public RuntimeTest {};

TEST_F(WorldTextTest, FacingTheCameraTurnsUprightAboutY) {
    SceneObject& camObj = scene().createObject("Cam");
    auto& cam = camObj.addComponent<Camera>();
    SceneObject& o = scene().createObject("Counter");
    o.transform().setPosition({0, 1, 0});
    // The turn of 30 degrees makes the object's own rotation differ from the identity, so falling
    // back to it can be recognised.
    o.transform().setEulerAngles({0, 30, 0});
    auto& text = o.addComponent<WorldText>();
    text.setText("4/10");
    EXPECT_EQ(RenderWorld::current().worldTexts(), std::vector<WorldText*>{&text});

    // Without the flag the text keeps its object's rotation.
    EXPECT_NEAR(math::angle(text.facingRotation(&cam), o.transform().rotation()), 0.0f, 1e-3f);

    text.faceCamera = true;
    struct Case {
        Vector3 camera;
        Vector3 forward;  // the text's +Z points away from the camera, level
    };
    // The direction runs from the camera to the text at (0, 1, 0) with its height removed. For
    // (−3, −2, 4) that is (3, 3, −4), levelled to (3, 0, −4) and divided by 5.
    const Case cases[] = {
        {{0, 1, -10}, {0, 0, 1}}, {{10, 6, 0}, {-1, 0, 0}}, {{-3, -2, 4}, {0.6f, 0, -0.8f}}};
    for (const auto& c : cases) {
        camObj.transform().setPosition(c.camera);
        const Quaternion q = text.facingRotation(&cam);
        const Vector3 f = q * math::kForward, up = q * math::kUp;
        EXPECT_NEAR(f.x, c.forward.x, 1e-4f);
        EXPECT_NEAR(f.y, c.forward.y, 1e-4f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-4f);
        // Up stays vertical even when the camera is higher or lower, so the text turns but doesn't
        // tilt.
        EXPECT_NEAR(up.y, 1.0f, 1e-4f);
    }
    // A camera straight above gives no level direction: the object's own rotation stays.
    camObj.transform().setPosition({0, 20, 0});
    EXPECT_NEAR(math::angle(text.facingRotation(&cam), o.transform().rotation()), 0.0f, 1e-3f);
}

}  // namespace
