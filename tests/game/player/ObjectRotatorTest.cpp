/*
 * Checks that the rotator turns its object by rotateSpeed degrees a second about one chosen local
 * axis. The first test tries combinations of the axis flags and the sense on a tilted part and
 * compares the turn in the parent's space. The second changes the speed and then disables the
 * component while it runs.
 */
#include "game/player/ObjectRotator.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using engine::Vector3;
namespace math = engine::math;

namespace {

using ObjectRotatorTest = testing_support::RuntimeTest;

TEST_F(ObjectRotatorTest, TurnsAboutTheFirstChosenLocalAxisInTheChosenSense) {
    struct Case {
        bool x, y, z, clockwise;
        Vector3 axis;  // in the parent's space (the part is tilted by 90 degrees about Z)
    };
    const Case cases[] = {
        {true, false, true, true, {0, 1, 0}},    // X wins over Z; local X is parent Y
        {false, true, false, true, {-1, 0, 0}},  // local Y is parent -X
        {false, true, false, false, {1, 0, 0}},  // not clockwise: the other way
        {false, false, false, true, {0, 0, 0}},  // no axis: no turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("x {0} y {1} z {2} clockwise {3}", c.x, c.y, c.z, c.clockwise));
        engine::SceneObject& part = rt->createObject("Part");
        // The tilt makes local and parent axes differ; without it a turn about the parent's axis
        // would pass as well.
        part.transform().setLocalRotation(math::euler(0, 0, 90));
        auto& r = part.addComponent<ObjectRotator>();
        r.x_Dir = c.x;
        r.y_Dir = c.y;
        r.z_Dir = c.z;
        r.isClockwise = c.clockwise;
        r.rotateSpeed = 30;
        const auto start = part.transform().localRotation();
        frames(60);  // one second: 30 degrees
        // Multiplying by the inverse start on the right leaves the turn in the parent's space, the
        // space in which Case::axis is given.
        const auto turn = part.transform().localRotation() * glm::inverse(start);
        // A rotation by nothing has no meaningful axis, so only its angle is checked.
        if (c.axis == Vector3(0)) {
            EXPECT_LT(math::angle(turn, math::identity()), 1e-3f);
        } else {
            EXPECT_NEAR(math::angle(turn, math::identity()), 30.0f, 0.05f);
            testing_support::expectNear(glm::axis(turn), c.axis, 1e-3f);
        }
        engine::destroyImmediate(part);
    }
}

TEST_F(ObjectRotatorTest, HalvingTheSpeedHalvesTheTurnFromTheNextFrameAndDisablingStopsIt) {
    engine::SceneObject& wheel = rt->createObject("Wheel");
    auto& r = wheel.addComponent<ObjectRotator>();
    r.x_Dir = r.isClockwise = true;
    r.rotateSpeed = 60;
    frames(1);
    // Gives the signed change about X over n frames, with deltaAngle handling the wrap at 360. The
    // whole test turns about 16 degrees, far from the 90 where Euler angles become ambiguous.
    auto turnedOver = [&](int n) {
        const float before = math::eulerAngles(wheel.transform().localRotation()).x;
        frames(n);
        return math::deltaAngle(before, math::eulerAngles(wheel.transform().localRotation()).x);
    };
    EXPECT_NEAR(turnedOver(10), 10.0f, 1e-3f);
    r.rotateSpeed /= 2;
    // 30 degrees a second over 10 of 60 frames is 5 degrees.
    EXPECT_NEAR(turnedOver(10), 5.0f, 1e-3f);
    r.setEnabled(false);
    EXPECT_NEAR(turnedOver(10), 0.0f, 1e-6f);
}

}  // namespace
