// The floating joystick driven by pointer events on its input area, as the event system sends them.

#include "game/player/VirtualJoystick.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using engine::EventTriggerType;
using engine::Vector2;
using engine::Vector3;

namespace {

class VirtualJoystickTest : public testing_support::RuntimeTest {
protected:
    // The default ratio puts the follow distance at 108000, so the base stays where the finger
    // went down unless a test asks for less. The frame at the end runs after all fields are
    // assigned, and the tests read the derived sizes only after it.
    void build(float followRatio = 100.0f) {
        engine::SceneObject& canvas = rt->createObject("Canvas");
        engine::RectTransform::ensure(canvas);
        canvas.addComponent<engine::Canvas>();
        auto& scaler = canvas.addComponent<engine::CanvasScaler>();
        scaler.referenceResolution = {1080, 1920};
        engine::SceneObject& area = rt->createObject("InputArea");
        engine::RectTransform::ensure(area).setParent(&canvas.transform(), false);
        trigger = &area.addComponent<engine::EventTrigger>();
        engine::SceneObject& base = rt->createObject("Base");
        engine::RectTransform::ensure(base).setParent(&canvas.transform(), false);
        engine::SceneObject& knob = rt->createObject("Knob");
        engine::RectTransform::ensure(knob).setParent(&base.transform(), false);
        stick = &area.addComponent<VirtualJoystick>();
        stick->parent = trigger;
        stick->canvasScaler = &scaler;
        stick->joystick = &base.addComponent<engine::Image>();
        stick->joystickInside = &knob.addComponent<engine::Image>();
        stick->followDistanceScreenRatio = followRatio;
        frames(1);
        baseObject = &base;
        knobObject = &knob;
    }
    // Calls the trigger directly, without a frame in between, so the effects can be read as soon
    // as this returns.
    void send(EventTriggerType type, int pointer, Vector2 at) {
        engine::PointerEventData e;
        e.pointerId = pointer;
        e.position = at;
        trigger->execute(type, e);
    }
    // Relative to the base, so it shows the knob's deflection wherever the base stands.
    Vector3 knob() const { return knobObject->transform().localPosition(); }

    engine::EventTrigger* trigger = nullptr;
    VirtualJoystick* stick = nullptr;
    engine::SceneObject* baseObject = nullptr;
    engine::SceneObject* knobObject = nullptr;
};

TEST_F(VirtualJoystickTest, SizesComeFromTheReferenceResolutionAndTheBaseShowsOnlyWhileAFingerIsDown) {
    build();
    // Against the reference width of 1080 these are 0.2, 0.1, 0.02 and 0.05 of it, and the follow
    // distance is 100 times it.
    EXPECT_FLOAT_EQ(stick->joystickSize, 216.0f);
    EXPECT_FLOAT_EQ(stick->insideSize, 108.0f);
    EXPECT_FLOAT_EQ(stick->deadZoneSize, 21.6f);
    EXPECT_FLOAT_EQ(stick->insideMaxDistance, 54.0f);
    EXPECT_FLOAT_EQ(stick->maxDistance, 108000.0f);
    EXPECT_EQ(trigger->triggers.size(), 3u);
    EXPECT_FALSE(baseObject->activeSelf());
    auto& rect = static_cast<engine::RectTransform&>(baseObject->transform());
    EXPECT_EQ(rect.rect().size(), Vector2(216, 216));

    send(EventTriggerType::PointerDown, 3, {300, 400});
    EXPECT_TRUE(baseObject->activeSelf() && knobObject->activeSelf());
    EXPECT_EQ(stick->state, VirtualJoystickState::DEAD_ZONE);
    // The press stores its pointer id, by which later events of other fingers are told apart.
    EXPECT_EQ(stick->startId, 3);
    EXPECT_EQ(stick->startPosition, Vector2(300, 400));
    testing_support::expectNear(baseObject->transform().position(), {300, 400, 0}, 1e-3f);
}

// The press at the origin makes each drag position equal to its offset from the centre. The drags
// run in order on one press, so the last one also shows that the state can fall back from ACTIVE
// to DEAD_ZONE.
TEST_F(VirtualJoystickTest, DragsGiveAUnitDirectionAClampedKnobAndAThreeValuedState) {
    build();
    send(EventTriggerType::PointerDown, 0, {0, 0});
    struct Drag {
        Vector2 to;
        VirtualJoystickState state;
        Vector2 direction;
        Vector3 knob;
        float angle;
    };
    const float dz = stick->deadZoneSize;
    // For (-3, -4) the length is 5: the direction is (-0.6, -0.8), the knob is not clamped, and
    // the angle lies in the third quadrant, hence negative. At (0, 100) the knob stops at
    // insideMaxDistance, 54.
    const Drag drags[] = {
        {{10, 0}, VirtualJoystickState::DEAD_ZONE, {1, 0}, {10, 0, 0}, 0},  // unit even in the dead zone
        {{dz, 0}, VirtualJoystickState::ACTIVE, {1, 0}, {dz, 0, 0}, 0},     // the edge is outside it
        {{0, 100}, VirtualJoystickState::ACTIVE, {0, 1}, {0, 54, 0}, 90},   // knob clamped
        {{-3, -4}, VirtualJoystickState::DEAD_ZONE, {-0.6f, -0.8f}, {-3, -4, 0}, -126.8699f},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(engine::math::toString(d.to));
        send(EventTriggerType::Drag, 0, d.to);
        EXPECT_EQ(stick->state, d.state);
        testing_support::expectNear(stick->direction, d.direction, 1e-5f);
        testing_support::expectNear(knob(), d.knob, 1e-4f);
        EXPECT_NEAR(stick->angle, d.angle, 1e-3f);
    }
    // A second finger may neither steer, restart nor end the press that pointer 0 began, so the
    // values of the last drag must survive all three events.
    send(EventTriggerType::Drag, 1, {50, 50});  // another finger
    send(EventTriggerType::PointerDown, 1, {50, 50});
    send(EventTriggerType::PointerUp, 1, {50, 50});
    EXPECT_EQ(stick->state, VirtualJoystickState::DEAD_ZONE);
    testing_support::expectNear(stick->direction, {-0.6f, -0.8f}, 1e-5f);

    // Release by the owning finger clears the direction and the id, and hides the base.
    send(EventTriggerType::PointerUp, 0, {-3, -4});
    EXPECT_EQ(stick->state, VirtualJoystickState::INACTIVE);
    EXPECT_EQ(stick->direction, Vector2(0, 0));
    EXPECT_EQ(stick->startId, -1);
    EXPECT_NEAR(stick->angle, -126.8699f, 1e-3f);  // kept
    EXPECT_FALSE(baseObject->activeSelf());
    // With no press under way even the former finger's drag is ignored.
    send(EventTriggerType::Drag, 0, {100, 0});  // after release
    EXPECT_EQ(stick->state, VirtualJoystickState::INACTIVE);
    EXPECT_EQ(stick->direction, Vector2(0, 0));
}

TEST_F(VirtualJoystickTest, WithAShortFollowDistanceTheBaseTrailsTheFinger) {
    // 0.1 of the reference width of 1080.
    build(0.1f);  // 108 pixels
    send(EventTriggerType::PointerDown, 0, {0, 0});
    // The finger is 200 away and 108 is allowed, so the base is pulled along by the remaining 92.
    send(EventTriggerType::Drag, 0, {200, 0});
    // The base moved to 108 behind the finger; knob and angle still come from the old centre.
    EXPECT_EQ(stick->startPosition, Vector2(92, 0));
    testing_support::expectNear(baseObject->transform().position(), {92, 0, 0}, 1e-3f);
    testing_support::expectNear(knob(), {54, 0, 0}, 1e-4f);
    EXPECT_EQ(stick->state, VirtualJoystickState::ACTIVE);
    // 210 - 92 = 118, which is 10 too far, so the centre moves on from 92 to 102.
    send(EventTriggerType::Drag, 0, {210, 0});  // 118 from the new centre: it follows again
    EXPECT_EQ(stick->startPosition, Vector2(102, 0));

    // Ends the press without any pointer event, with the same INACTIVE state as a release; the
    // knob is hidden too.
    stick->forcePointerUp();
    EXPECT_EQ(stick->state, VirtualJoystickState::INACTIVE);
    EXPECT_FALSE(knobObject->activeSelf());
}

}  // namespace
