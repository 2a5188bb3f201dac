/*
 * Fingers are placed at pixel positions and the joystick's direction, handle and background are
 * read back. The expected direction is the finger's offset from the background's centre divided by
 * the background's half width, cut to length 1, then shaped by dead zone, axis choice and
 * snapping. Every test builds its joystick through makeJoystick, which also runs the frame that
 * starts it. The three types differ in what happens to the background: it stays put, appears under
 * the finger, or is pulled along.
 */
#include "engine/ui/Joystick.h"

#include "engine/ui/CanvasScaler.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

class JoystickTest : public UiTest {
protected:
    // A full-screen touch area with the joystick; the background (200 x 200, centred at
    // (200, 200)) and its 50 x 50 handle.
    Joystick& makeJoystick(JoystickType type = JoystickType::Fixed, SceneObject* canvasObj = nullptr) {
        // A test passes its own canvas when that needs extra setup first, such as a scaler; null
        // makes a plain one.
        SceneObject& canvas = canvasObj ? *canvasObj : makeCanvas("Canvas").sceneObject();
        // The Joystick sits on this area and not on the background, so presses outside the
        // background reach it too, as the floating type needs.
        Image& area = makeImage("Area", canvas, {0, 0}, {400, 800});
        RectTransform& bg = makeRect("Background", area.sceneObject(), {0, 0}, {200, 200});
        bg.setPivot({0.5f, 0.5f});
        bg.setAnchoredPosition({200, 200});
        bg.sceneObject().addComponent<Image>();
        RectTransform& handle = makeRect("Handle", bg.sceneObject(), {0, 0}, {50, 50});
        // With anchors and pivot all at the middle, the handle's anchored position is directly its
        // offset from the background's centre.
        handle.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        handle.setPivot({0.5f, 0.5f});
        handle.setAnchoredPosition({0, 0});
        Joystick& j = area.sceneObject().addComponent<Joystick>();
        j.background.reset(&bg);
        j.handle.reset(&handle);
        j.joystickType = type;
        // References and type must be set before this frame: a floating joystick is expected to
        // have hidden its background by the time this returns.
        frames(1);  // start
        return j;
    }
    static Vector2 centre(const Joystick& j) {
        // Corners 0 and 2 are opposite, lower left and upper right, so their midpoint is the
        // centre whatever the pivot.
        const auto c = j.background->worldCorners();
        return Vector2(c[0] + c[2]) * 0.5f;
    }
};

TEST_F(JoystickTest, AxisValuesFollowTheFingerWithinTheBackground) {
    struct Case {
        const char* what;
        Vector2 offset;  // finger from the background's centre, pixels (radius 100)
        float deadZone;
        AxisOptions axes;
        bool snap;
        Vector2 expected;
    };
    // Past the rim, (150, 200) / 100 = (1.5, 2) has length 2.5 and is cut to (0.6, 0.8). The dead
    // zone only zeroes small values and does not rescale the rest: 25 pixels still give 0.25. In
    // the vertical-only case the full length, about 0.32, would pass the 0.2 limit, but the
    // remaining 0.1 does not.
    const Case cases[] = {
        {"half way right", {50, 0}, 0, AxisOptions::Both, false, {0.5f, 0}},
        {"down to the rim", {0, -100}, 0, AxisOptions::Both, false, {0, -1}},
        {"past the rim: clamped to length 1", {150, 200}, 0, AxisOptions::Both, false, {0.6f, 0.8f}},
        {"diagonal inside", {30, 40}, 0, AxisOptions::Both, false, {0.3f, 0.4f}},
        {"inside the dead zone", {10, 10}, 0.2f, AxisOptions::Both, false, {0, 0}},
        {"just past the dead zone", {0, 25}, 0.2f, AxisOptions::Both, false, {0, 0.25f}},
        {"horizontal only", {30, 40}, 0, AxisOptions::Horizontal, false, {0.3f, 0}},
        {"vertical only, dead zone on the remaining axis",
         {30, 10},
         0.2f,
         AxisOptions::Vertical,
         false,
         {0, 0}},
        {"snapped diagonal", {30, 40}, 0, AxisOptions::Both, true, {1, 1}},
        {"snapped near horizontal", {90, -10}, 0, AxisOptions::Both, true, {1, 0}},
        {"snapped near vertical", {-5, -60}, 0, AxisOptions::Both, true, {0, -1}},
        {"snapped single axis", {-20, 70}, 0, AxisOptions::Horizontal, true, {-1, 0}},
    };
    Joystick& j = makeJoystick();
    const Vector2 c = centre(j);
    expectNear(c, {200, 200});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        j.deadZone = k.deadZone;
        j.axisOptions = k.axes;
        j.snapX = j.snapY = k.snap;
        press(c + k.offset);
        EXPECT_NEAR(j.horizontal(), k.expected.x, 1e-4f);
        EXPECT_NEAR(j.vertical(), k.expected.y, 1e-4f);
        expectNear(j.direction(), k.expected, 1e-4f);
        // Releasing frees the joystick, so the next case's press is taken as a new grab with its
        // own settings.
        lift(c + k.offset);
    }
}

TEST_F(JoystickTest, TheHandleTracksTheDragAndEverythingResetsOnRelease) {
    Joystick& j = makeJoystick();
    j.handleRange = 0.5f;
    // 50 pixels right of the centre is half the radius, and the handle moves 0.5 x 100 x
    // handleRange 0.5 = 25.
    press({250, 200});
    expectNear(j.input(), {0.5f, 0});
    expectNear(j.handle->anchoredPosition(), {25, 0});
    EXPECT_TRUE(j.isPressed());

    move({251, 200});  // any movement counts: no drag threshold
    EXPECT_NEAR(j.horizontal(), 0.51f, 1e-4f);
    // 120 pixels up is past the rim: the direction stops at 1 and the handle at 100 x 0.5 = 50.
    move({200, 320});
    expectNear(j.direction(), {0, 1});
    expectNear(j.handle->anchoredPosition(), {0, 50});

    // Another finger neither moves nor releases it.
    press({200, 100}, 1);
    move({100, 100}, 1);
    lift({100, 100}, 1);
    expectNear(j.direction(), {0, 1});
    EXPECT_EQ(j.pointerId(), 0);

    lift({200, 320});
    expectNear(j.direction(), {0, 0});
    expectNear(j.handle->anchoredPosition(), {0, 0});
    EXPECT_FALSE(j.isPressed());
    EXPECT_TRUE(j.background->sceneObject().activeSelf());  // fixed: always shown

    // Switched off mid-drag, it lets go.
    press({300, 200});
    j.sceneObject().setActive(false);
    expectNear(j.direction(), {0, 0});
}

TEST_F(JoystickTest, AFloatingJoystickAppearsUnderTheFinger) {
    Joystick& j = makeJoystick(JoystickType::Floating);
    EXPECT_FALSE(j.background->sceneObject().activeSelf());
    // The background is centred on the press itself, which is why the direction starts at zero
    // wherever the finger lands.
    press({300, 600});
    EXPECT_TRUE(j.background->sceneObject().activeSelf());
    expectNear(centre(j), {300, 600});
    expectNear(j.direction(), {0, 0});
    // 40 pixels below the new centre, over a radius of 100, gives -0.4.
    move({300, 560});
    expectNear(j.direction(), {0, -0.4f});
    lift({300, 560});
    EXPECT_FALSE(j.background->sceneObject().activeSelf());
}

TEST_F(JoystickTest, ADynamicJoystickIsDraggedAlongPastItsThreshold) {
    Joystick& j = makeJoystick(JoystickType::Dynamic);
    press({200, 200});
    move({500, 200});  // 3 radii out: the background follows to 1 radius behind the finger
    expectNear(centre(j), {400, 200});
    // Measured from the moved centre: (500 - 400) / 100 = 1.
    expectNear(j.direction(), {1, 0});
    move({450, 200});  // back inside: the background stays
    expectNear(centre(j), {400, 200});
    // The centre stays at 400, so the finger at 450 is 50 pixels out and reads 0.5.
    expectNear(j.direction(), {0.5f, 0});
}

TEST_F(JoystickTest, ValuesDoNotDependOnTheCanvasScale) {
    // Half the reference resolution below on both axes, so one canvas unit becomes half a pixel.
    Screen::setResolution(200, 400);
    SceneObject& canvasObj = scene().createObject("Canvas");
    canvasObj.addComponent<Canvas>();
    CanvasScaler& s = canvasObj.addComponent<CanvasScaler>();
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {400, 800};
    Joystick& j = makeJoystick(JoystickType::Fixed, &canvasObj);
    // The background is 100 pixels wide on this screen, centred at (100, 100).
    expectNear(centre(j), {100, 100});
    // 25 pixels from the centre over a radius of now 50 pixels gives 0.5, the same as 50 over 100
    // at full scale.
    press({125, 100});
    expectNear(j.direction(), {0.5f, 0});
    expectNear(j.handle->anchoredPosition(), {50, 0});  // canvas units
}

}  // namespace
