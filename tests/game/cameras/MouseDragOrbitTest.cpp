#include "game/cameras/MouseDragOrbit.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Input.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::expectNear;

namespace {

constexpr int kRight = 1, kMiddle = 2;

class MouseDragOrbitTest : public testing_support::RuntimeTest {
protected:
    MouseDragOrbitTest() {
        SceneObject& o = scene().createObject("Pivot");
        orbit = &o.addComponent<MouseDragOrbit>();
        readFields(*orbit, json::parse(R"({"_rotateSpeedX": 0.5, "_rotateSpeedY": 0.25, "_zoomSpeed": 0.25,
                                           "_panSpeed": 0.1, "_zoomClamp": [0.5, 2], "_rotateLerp": 0.25})"));
        pivot = &o.transform();
    }
    // Presses `button` at `from`, drags to `to` over a few frames and lets go.
    void drag(int button, Vector2 from, Vector2 to) {
        Input::pushMousePosition(from);
        Input::pushMouseButton(button, true);
        frames(1);
        for (int i = 1; i <= 4; ++i) {
            Input::pushMousePosition(from + (to - from) * (static_cast<float>(i) / 4.0f));
            frames(1);
        }
        Input::pushMouseButton(button, false);
        frames(1);
    }
    void wheel(float notches, int times) {
        for (int i = 0; i < times; ++i) {
            Input::pushScroll(Vector2(0, notches));
            frames(1);
        }
    }

    MouseDragOrbit* orbit = nullptr;
    Transform* pivot = nullptr;
};

TEST_F(MouseDragOrbitTest, SecondaryDragTurnsEasingInTheWholeAngle) {
    // 40 pixels to the left: 20 degrees of yaw; 40 pixels up: -10 degrees of pitch.
    drag(kRight, Vector2(100, 100), Vector2(60, 100));
    EXPECT_GT(std::abs(orbit->pendingRotation().x), 0.5f);  // still easing in
    drag(kRight, Vector2(60, 100), Vector2(60, 140));
    frames(60);
    expectNear(orbit->pendingRotation(), Vector2(0, 0), 1e-3f);
    EXPECT_LT(math::angle(pivot->rotation(), math::euler(-10, 20, 0)), 0.05f)
        << math::toString(pivot->eulerAngles());
    expectNear(pivot->position(), Vector3(0), 0);  // turning does not move it
}

TEST_F(MouseDragOrbitTest, MiddleDragPansAlongTheObjectsOwnAxes) {
    pivot->setEulerAngles(Vector3(0, 90, 0));  // its right is world -Z
    drag(kMiddle, Vector2(200, 200), Vector2(150, 230));
    // 30 pixels up moves 3 down its up axis, 50 to the left moves 5 along its right axis.
    expectNear(pivot->position(), Vector3(0, -3, -5), 1e-4f);
    EXPECT_LT(math::angle(pivot->rotation(), math::euler(0, 90, 0)), 1e-3f);  // panning does not turn it
}

TEST_F(MouseDragOrbitTest, TheWheelScalesWithinTheClamp) {
    wheel(1, 3);
    EXPECT_FLOAT_EQ(orbit->currentScale(), 1.75f);
    expectNear(pivot->localScale(), Vector3(1.75f), 1e-6f);
    wheel(1, 4);
    EXPECT_FLOAT_EQ(orbit->currentScale(), 2.0f);
    wheel(-1, 9);
    EXPECT_FLOAT_EQ(orbit->currentScale(), 0.5f);
    expectNear(pivot->localScale(), Vector3(0.5f), 1e-6f);
}

TEST_F(MouseDragOrbitTest, TheLeftButtonAndPlainMovesDoNothing) {
    drag(0, Vector2(100, 100), Vector2(300, 400));
    Input::pushMousePosition(Vector2(10, 10));
    frames(10);
    expectNear(pivot->position(), Vector3(0), 0);
    EXPECT_LT(math::angle(pivot->rotation(), math::identity()), 1e-4f);
    EXPECT_FLOAT_EQ(orbit->currentScale(), 1.0f);
}

}  // namespace
