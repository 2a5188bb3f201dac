/*
 * Tests the camera's conversions between world, viewport and screen space, its matrices and rays,
 * and the choice of the main camera. Viewport coordinates run from 0 to 1 from the bottom-left
 * corner, screen coordinates are in pixels, and the third component is the distance along the
 * forward axis. Most geometric tests build points from the camera's own axes, so the expected
 * result is known without repeating the projection maths. Several run for both perspective and
 * orthographic projection.
 */
#include "engine/render/Camera.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Gives the shared helper a default tolerance loose enough for float error in world-sized
// coordinates.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    testing_support::expectNear(a, b, eps);
}

class CameraTest : public RuntimeTest {
protected:
    // A camera placed away from the origin and turned, so that no conversion works by accident.
    Camera& makeCamera(const std::string& name = "Cam", const std::string& tag = "MainCamera") {
        // The default tag makes the result a candidate for Camera::main; a test that wants a
        // camera left out passes another tag.
        SceneObject& o = scene().createObject(name);
        o.setTag(tag);
        o.transform().setPosition({3, 10, -7});
        o.transform().setEulerAngles({35, 20, 0});
        return o.addComponent<Camera>();
    }
};

TEST_F(CameraTest, DefaultsFollowThePortraitScreen) {
    Camera& cam = makeCamera();
    EXPECT_FLOAT_EQ(cam.fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(cam.nearClipPlane, 0.3f);
    EXPECT_FLOAT_EQ(cam.farClipPlane, 1000.0f);
    EXPECT_FLOAT_EQ(cam.aspect(), 540.0f / 960.0f);

    // The camera follows the screen's size as it changes.
    Screen::setResolution(1080, 2280);
    const Vector2 screen = Camera::screenSize();
    EXPECT_EQ(screen, Vector2(1080, 2280));
    // A point on the forward axis lands on the centre, half of 1080 by 2280, and keeps its
    // distance of 3 as depth.
    expectNear(cam.worldToScreenPoint(cam.transform().position() + cam.transform().forward() * 3.0f),
               {540, 1140, 3});
    EXPECT_EQ(cam.pixelWidth(), static_cast<int>(screen.x));
    EXPECT_EQ(cam.pixelHeight(), static_cast<int>(screen.y));
    EXPECT_FLOAT_EQ(cam.aspect(), screen.x / screen.y);

    // A set aspect overrides the one derived from the screen until resetAspect.
    cam.setAspect(2.0f);
    EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
    cam.setAspect(-1.0f);  // ignored with a warning
    EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
    cam.resetAspect();
    EXPECT_FLOAT_EQ(cam.aspect(), screen.x / screen.y);

    // A viewport rectangle halves the pixel width and so the aspect.
    cam.rect = Rect(0.5f, 0, 0.5f, 1);
    EXPECT_EQ(cam.pixelWidth(), static_cast<int>(screen.x / 2));
    // The derived aspect uses the viewport's pixels: 540 / 2280 here, half of the full-screen
    // value.
    EXPECT_FLOAT_EQ(cam.aspect(), screen.x * 0.5f / screen.y);
}

TEST_F(CameraTest, PointStraightAheadMapsToScreenCentre) {
    for (bool ortho : {false, true}) {
        Camera& cam = makeCamera();
        cam.orthographic = ortho;
        const Vector3 ahead = cam.transform().position() + cam.transform().forward() * 12.5f;
        const Vector2 s = Camera::screenSize();
        // The depth is 12.5 in both projections, although only perspective divides by it.
        expectNear(cam.worldToScreenPoint(ahead), {s.x * 0.5f, s.y * 0.5f, 12.5f});
        expectNear(cam.worldToViewportPoint(ahead), {0.5f, 0.5f, 12.5f});
        // Up and right of the camera land above and right of the centre.
        const Vector3 up = cam.worldToViewportPoint(ahead + cam.transform().up());
        const Vector3 right = cam.worldToViewportPoint(ahead + cam.transform().right());
        EXPECT_GT(up.y, 0.5f);
        EXPECT_NEAR(up.x, 0.5f, 1e-4f);
        EXPECT_GT(right.x, 0.5f);
        EXPECT_NEAR(right.y, 0.5f, 1e-4f);
    }
}

TEST_F(CameraTest, ViewportEdgesMatchFieldOfView) {
    Camera& cam = makeCamera();
    cam.setAspect(0.5f);
    const float d = 4.0f;
    // 30 degrees is half of the default 60 degree vertical field of view, so at distance 4 the top
    // edge is about 2.31 up and, with aspect 0.5, the right edge about 1.15 across.
    const float halfH = d * std::tan(30.0f * math::kDeg2Rad);
    // The top edge is half the field of view up; the right edge aspect times as far across.
    const Transform& t = cam.transform();
    const Vector3 topRight = t.position() + t.forward() * d + t.up() * halfH + t.right() * halfH * 0.5f;
    expectNear(cam.worldToViewportPoint(topRight), {1, 1, d});
    expectNear(cam.viewportToWorldPoint({1, 1, d}), topRight);

    cam.orthographic = true;
    cam.orthographicSize = 3;
    // The orthographic size is half the view's height: 3 down and, times the aspect of 0.5, 1.5 to
    // the left reach the bottom-left corner.
    const Vector3 orthoCorner = t.position() + t.forward() * d - t.up() * 3.0f - t.right() * 1.5f;
    expectNear(cam.worldToViewportPoint(orthoCorner), {0, 0, d});
}

TEST_F(CameraTest, ConversionsRoundTrip) {
    // These points lie in front of the camera at quite different depths.
    const Vector3 worldPoints[] = {{0, 0, 0}, {5, -2, 30}, {-40, 7, 200}, {3.5f, 10.2f, -3}};
    for (bool ortho : {false, true}) {
        Camera& cam = makeCamera();
        cam.orthographic = ortho;
        for (const Vector3& p : worldPoints) {
            const Vector3 screen = cam.worldToScreenPoint(p);
            // The depth from the first conversion has to be passed back in, since pixel
            // coordinates alone only fix a ray.
            expectNear(cam.screenToWorldPoint(screen), p, 2e-3f);
            const Vector3 vp = cam.worldToViewportPoint(p);
            expectNear(cam.viewportToWorldPoint(vp), p, 2e-3f);
            expectNear(cam.screenToViewportPoint(screen), vp, 1e-4f);
        }
        const Vector3 screen{100, 700, 25};
        // The reverse trip is compared in pixels, whose larger numbers call for a wider tolerance.
        expectNear(cam.worldToScreenPoint(cam.screenToWorldPoint(screen)), screen, 2e-2f);
    }
}

TEST_F(CameraTest, RayThroughCornerPassesThroughCornerPoints) {
    Camera& cam = makeCamera();
    const Ray ray = cam.screenPointToRay({0, 0});
    EXPECT_NEAR(math::magnitude(ray.direction), 1.0f, 1e-5f);
    // Starts on the near plane and every point along it projects onto the bottom-left corner.
    EXPECT_NEAR(cam.worldToViewportPoint(ray.origin).z, cam.nearClipPlane, 1e-4f);
    // Distances count from the ray's origin on the near plane, not from the camera.
    for (float dist : {1.0f, 50.0f, 500.0f}) {
        const Vector3 vp = cam.worldToViewportPoint(ray.getPoint(dist));
        EXPECT_NEAR(vp.x, 0.0f, 1e-3f);
        EXPECT_NEAR(vp.y, 0.0f, 1e-3f);
    }
    // A ray through the centre runs along the forward axis from the near plane.
    const Vector2 s = Camera::screenSize();
    const Ray centre = cam.screenPointToRay({s.x / 2, s.y / 2});
    expectNear(centre.direction, cam.transform().forward(), 1e-4f);
    expectNear(centre.origin, cam.transform().position() + cam.transform().forward() * cam.nearClipPlane,
               1e-4f);

    // Orthographic rays are parallel to the forward axis.
    cam.orthographic = true;
    const Ray o = cam.viewportPointToRay({1, 0});
    expectNear(o.direction, cam.transform().forward(), 1e-4f);
    // The ray starts on the near plane and runs straight ahead, so 20 along it is a depth of 0.3 +
    // 20.
    expectNear(cam.worldToViewportPoint(o.getPoint(20)), {1, 0, cam.nearClipPlane + 20}, 1e-3f);
}

TEST_F(CameraTest, MatricesAgreeWithConversions) {
    for (bool ortho : {false, true}) {
        Camera& cam = makeCamera();
        cam.orthographic = ortho;
        cam.farClipPlane = 100;
        const Matrix4x4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
        for (const Vector3& p : {Vector3(1, 2, 20), Vector3(-6, 4, 40)}) {
            const Vector4 clip = viewProj * Vector4(p, 1.0f);
            // Dividing by w gives coordinates from -1 to 1; halving and adding 0.5 below maps them
            // to the viewport's 0 to 1.
            const Vector3 ndc = Vector3(clip) / clip.w;
            const Vector3 vp = cam.worldToViewportPoint(p);
            EXPECT_NEAR(ndc.x * 0.5f + 0.5f, vp.x, 1e-4f);
            EXPECT_NEAR(ndc.y * 0.5f + 0.5f, vp.y, 1e-4f);
        }
        // Depth runs 0 at the near plane to 1 at the far plane.
        const Transform& t = cam.transform();
        // The far plane is 100 here, so each pair is a distance along the forward axis and the
        // depth expected there.
        for (auto [dist, depth] : {std::pair{cam.nearClipPlane, 0.0f}, std::pair{cam.farClipPlane, 1.0f}}) {
            const Vector4 clip = viewProj * Vector4(t.position() + t.forward() * dist, 1.0f);
            EXPECT_NEAR(clip.z / clip.w, depth, 1e-4f);
        }
        // One matrix undoes the other, so an arbitrary point comes back unchanged.
        expectNear(Vector3(cam.cameraToWorldMatrix() * cam.worldToCameraMatrix() * Vector4(7, 8, 9, 1)),
                   {7, 8, 9});
    }
}

TEST_F(CameraTest, MainIsFirstEnabledTaggedCamera) {
    // With no camera in the scene the result is null, so callers must check it.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& other = makeCamera("Other", "Untagged");
    Camera& first = makeCamera("First");
    Camera& second = makeCamera("Second");
    EXPECT_EQ(Camera::main(), &first);

    first.setEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    first.setEnabled(true);  // re-enabled: now after the second
    EXPECT_EQ(Camera::main(), &second);
    // Deactivating the object takes its camera out just as disabling the component does.
    second.sceneObject().setActive(false);
    EXPECT_EQ(Camera::main(), &first);

    other.depth = 5;
    first.depth = -1;
    // Sorted by ascending depth, -1 before 5, and without the inactive second camera. The tag
    // plays no part in this list.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&first, &other}));
    EXPECT_EQ(Camera::allCamerasCount(), 2);

    destroyImmediate(first.sceneObject());
    // The remaining active camera is untagged, so it is listed but is never the main one. The
    // reference to the destroyed camera must not be used from here on.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{&other});
}

TEST_F(CameraTest, FieldsAreAuthorable) {
    SceneObject& o = scene().createObject("Cam");
    auto& c = static_cast<Camera&>(addComponentByName(o, "Camera"));
    Value v = Value::object();
    v.set("fieldOfView", Value(45.0));
    v.set("orthographic", Value(true));
    v.set("orthographicSize", Value(12.0));
    // The aspect is reached through a function on the camera, yet it can be authored by name like
    // a plain field, and it then counts as set explicitly.
    v.set("aspect", Value(1.5));
    readFields(c, v);
    EXPECT_FLOAT_EQ(c.fieldOfView, 45.0f);
    EXPECT_TRUE(c.orthographic);
    EXPECT_FLOAT_EQ(c.orthographicSize, 12.0f);
    EXPECT_FLOAT_EQ(c.aspect(), 1.5f);
    EXPECT_DOUBLE_EQ(getField(c, "aspect").asDouble(), 1.5);
}

}  // namespace
