/*
 * Checks that HorizontalCamera holds the horizontal extent of a view steady by changing the
 * vertical field of view and orthographic size of the Camera beside it. The fixture's make()
 * builds both components on one object and leaves the Camera in cam, where the tests read the
 * results. A changed aspect is picked up when a frame runs, while the setters act at once, without
 * a frame.
 */
#include "framework/cameras/HorizontalCamera.h"

#include "engine/core/Log.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using Telvo::HorizontalCamera;

namespace {

class HorizontalCameraTest : public testing_support::RuntimeTest {
protected:
    // A camera of the given aspect with a HorizontalCamera (defaults unless `fields` says otherwise).
    HorizontalCamera& make(float aspect, const char* fields = "{}") {
        SceneObject& o = scene().createObject("Camera");
        // Kept inactive until the aspect and the JSON fields are set, so that activation already
        // adjusts with them.
        o.setActive(false);
        cam = &o.addComponent<Camera>();
        cam->setAspect(aspect);
        HorizontalCamera& h = o.addComponent<HorizontalCamera>();
        readFields(h, json::parse(fields));
        o.setActive(true);
        return h;
    }
    Camera* cam = nullptr;
};

TEST_F(HorizontalCameraTest, KeepsTheHorizontalViewAndOrthographicWidth) {
    struct Case {
        float aspect;
        float fov;
        float size;
    };
    // Height is width divided by aspect. At 0.5 the size is 5 / 0.5 = 10 and the angle is 2 *
    // atan(tan(30°) / 0.5) = 98.21 degrees; at 16:9 the size is 5 / 1.7778 = 2.8125.
    for (const Case& c :
         {Case{1.0f, 60.0f, 5.0f}, Case{0.5f, 98.21f, 10.0f}, Case{16.0f / 9.0f, 35.98f, 2.8125f}}) {
        SCOPED_TRACE(c.aspect);
        scene().clear();
        make(c.aspect);
        EXPECT_NEAR(cam->fieldOfView, c.fov, 0.01f);
        EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4f);
    }
}

TEST_F(HorizontalCameraTest, FollowsAspectChangesAndClampsTheResult) {
    HorizontalCamera& h = make(1.0f, R"({"_fovMinMax": [20, 90]})");
    EXPECT_FLOAT_EQ(h.lastAdjustedAspect(), 1.0f);
    cam->setAspect(0.5f);  // 98.21 degrees unclamped
    frames(1);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 90.0f);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);
    // Unclamped this would be 2 * atan(tan(30°) / 4), about 16.4 degrees, so the lower limit
    // applies.
    cam->setAspect(4.0f);
    frames(1);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 20.0f);
}

TEST_F(HorizontalCameraTest, SettingAValueAdjustsOnlyWhenItChanges) {
    HorizontalCamera& h = make(1.0f);
    cam->fieldOfView = 10;  // moved by someone else
    cam->orthographicSize = 1;
    // 60 and 5 are the values already held, so neither call may overwrite what was put on the
    // camera.
    h.setFieldOfView(60);
    h.setOrthographicSize(5);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 10);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1);
    h.setFieldOfView(90);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 90);
    h.setOrthographicSize(8);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 8);
    EXPECT_FLOAT_EQ(h.FieldOfView(), 90);
}

TEST_F(HorizontalCameraTest, WithoutACameraItSaysSoAndFindsOneAddedLater) {
    SceneObject& o = scene().createObject("Adjuster");
    LogCapture log;
    HorizontalCamera& h = o.addComponent<HorizontalCamera>();
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(
        log.entries()[0].text,
        "[HorizontalCamera::refresh] 'Adjuster' has no Camera: set m_camera or add a Camera to the object");
    frames(1);
    Camera& c = o.addComponent<Camera>();
    c.setAspect(0.5f);
    // No frame has run since the camera was added, so this call has to find it. The size becomes 4
    // / 0.5 = 8, and the field of view is adjusted along with it.
    h.setOrthographicSize(4);
    EXPECT_FLOAT_EQ(c.orthographicSize, 8);
    EXPECT_NEAR(c.fieldOfView, 98.21f, 0.01f);
}

}  // namespace
