/*
 * Checks the light's view and projection that ShadowFit builds around what a camera sees. World
 * points go through viewProjection and a divide by w, and the results are compared with the shadow
 * map's range: -1..1 across and 0..1 in depth, smaller being nearer the light. One test checks
 * coverage, one stability under camera movement, and one the inputs that give no fit.
 */
#include "app/desktop/ShadowFit.h"

#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using desktop::ShadowFit;

namespace {

class ShadowFitTest : public testing_support::RuntimeTest {
protected:
    ShadowFitTest() {
        Screen::setResolution(540, 960);
        SceneObject& o = scene().createObject("Camera");
        camera = &o.addComponent<Camera>();
        o.transform().setPosition({0, 6, -10});
        // The tangent of 26.565 degrees is 0.5, so the view drops one unit for every two forward
        // and its centre meets the ground at z = 2.
        o.transform().setLocalEulerAngles({26.565f, 0, 0});
    }
    static Vector3 project(const ShadowFit& fit, const Vector3& world) {
        const Vector4 c = fit.viewProjection * Vector4(world, 1.0f);
        return Vector3(c) / c.w;
    }
    Camera* camera = nullptr;
    // The direction in which the light travels, downward and toward +Z, so casters nearer the
    // light lie against it.
    const Vector3 sun{-0.32f, -0.77f, 0.56f};
};

TEST_F(ShadowFitTest, CoversTheViewUpToTheShadowDistanceAndCastersTowardTheLight) {
    Bounds tower;
    tower.setMinMax({-1, 0, 70}, {1, 80, 72});  // tall, beyond the shadow distance, toward the light
    const auto fit = ShadowFit::fit(*camera, sun, 40.0f, 2048, tower);
    ASSERT_TRUE(fit.has_value());
    for (float x : {0.0f, 0.5f, 1.0f})
        for (float y : {0.0f, 0.5f, 1.0f})
            for (float z : {0.3f, 10.0f, 40.0f}) {
                const Vector3 p = project(*fit, camera->viewportToWorldPoint({x, y, z}));
                EXPECT_GE(p.x, -1.0f);
                EXPECT_LE(p.x, 1.0f);
                EXPECT_GE(p.y, -1.0f);
                EXPECT_LE(p.y, 1.0f);
                EXPECT_GE(p.z, 0.0f);
                EXPECT_LE(p.z, 1.0f);
            }
    // The tower's top lies nearer the light than anything in view, yet inside the depth range.
    const float top = project(*fit, {0, 80, 71}).z;
    EXPECT_GE(top, 0.0f);
    // Distance along the sun direction is about -21.8 for the tower's top (80 * -0.77 + 71 * 0.56)
    // and about -1.8 for the view point, so the top must get the smaller depth.
    EXPECT_LT(top, project(*fit, camera->viewportToWorldPoint({0.5f, 0.5f, 10.0f})).z);
    EXPECT_GT(fit->texelSize, 0.0f);
}

TEST_F(ShadowFitTest, MovesInWholeTexelsAndKeepsItsSizeWhileTheCameraMovesAndTurns) {
    const auto base = ShadowFit::fit(*camera, sun, 40.0f, 1024, std::nullopt);
    ASSERT_TRUE(base.has_value());
    const Vector3 point{3.3f, 0.2f, 7.7f};
    // The factor 512 is half the map size passed to fit; change both together, or whole texels no
    // longer come out as whole numbers.
    auto texel = [](const ShadowFit& f, const Vector3& p) {
        const Vector4 c = f.viewProjection * Vector4(p, 1.0f);
        return Vector2(c.x / c.w, c.y / c.w) * 512.0f;  // in texels (1024 across -1..1)
    };
    const Vector2 t0 = texel(*base, point);
    for (const Vector3 step : {Vector3(0.013f, 0, 0), Vector3(0.4f, 0, 0.27f), Vector3(-2.1f, 0.5f, 3.9f)}) {
        // Each step starts from the original position, so the steps do not add up.
        camera->transform().setPosition(Vector3(0, 6, -10) + step);
        camera->transform().setLocalEulerAngles({26.565f, 17.0f, 0});
        const auto moved = ShadowFit::fit(*camera, sun, 40.0f, 1024, std::nullopt);
        ASSERT_TRUE(moved.has_value());
        // A size that varied with the view would rescale the texel grid, and shadow edges would
        // shimmer even with whole-texel moves.
        EXPECT_FLOAT_EQ(moved->texelSize, base->texelSize);
        // A fixed point of the world lands at the same place inside its texel.
        const Vector2 d = texel(*moved, point) - t0;
        // Only the fraction matters: a shift of 37 texels passes, one of 37.5 fails. The tolerance
        // allows for float rounding.
        EXPECT_NEAR(d.x, std::round(d.x), 2e-2f);
        EXPECT_NEAR(d.y, std::round(d.y), 2e-2f);
    }
}

TEST_F(ShadowFitTest, NoFitWithoutALightDirection) {
    EXPECT_FALSE(ShadowFit::fit(*camera, Vector3(0), 40.0f, 1024, std::nullopt).has_value());
    // A map of size 0 has no texels to fit, so it gives no result either.
    EXPECT_FALSE(ShadowFit::fit(*camera, sun, 40.0f, 0, std::nullopt).has_value());
}

}  // namespace
