// The game's camera pieces: rigs and manager authored in a scene file, CamFollow, FOVController
// and LookCamera.

#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/TelvoExtensions.h"
#include "game/cameras/CamFollow.h"
#include "game/cameras/CameraManager.h"
#include "game/cameras/FOVController.h"
#include "game/cameras/LookCamera.h"
#include "game/cameras/MainCamera.h"
#include "game/cameras/TransitionCamera.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::expectNear;

namespace {

class GameCamerasTest : public testing_support::RuntimeTest {};

// Three rigs under the tagged parent, as a level would author them: the intro rig (a CamFollow,
// listed first, so live first), the transition rig, and the main view following the vehicle.
constexpr const char* kScene = R"({"objects": [
  {"id": 1, "name": "Dispatcher", "components": [{"type": "Dispatcher", "id": 2}]},
  {"id": 3, "name": "Vehicle", "position": [4, 0, 10], "rotation": [0, 180, 0]},
  {"id": 10, "name": "Cameras", "tag": "CameraParentTag"},
  {"id": 11, "name": "Intro", "parent": 10, "position": [0, 40, 0], "components": [
    {"type": "Camera", "id": 12}, {"type": "AudioListener", "id": 13},
    {"type": "CamFollow", "id": 14, "fields": {"_target": {"$ref": 3}, "_type": 0,
      "_positionOffset": [0, 30, 0], "_followX": true, "_followZ": true, "_smoothTime": 0.3}}]},
  {"id": 15, "name": "Blend", "parent": 10, "components": [
    {"type": "Camera", "id": 16}, {"type": "AudioListener", "id": 17},
    {"type": "TransitionCamera", "id": 18, "fields": {"_type": 0, "_isTransitionCamera": true}}]},
  {"id": 19, "name": "Play", "parent": 10, "tag": "MainCamera", "components": [
    {"type": "Camera", "id": 20, "fields": {"fieldOfView": 50}}, {"type": "AudioListener", "id": 21},
    {"type": "MainCamera", "id": 22, "fields": {"_target": {"$ref": 3}, "_type": 1, "_updateMethod": 2,
      "_positionOffset": [0, 12, -9], "_rotationOffset": [50, 0, 0],
      "_followX": true, "_followY": true, "_followZ": true}}]},
  {"id": 30, "name": "CameraManager", "components": [{"type": "CameraManager", "id": 31}]},
  {"id": 40, "name": "Sender"}
]})";

// Sends "ChangeCamera" without knowing the manager.
struct Sender : Component {
    void request(CameraType role) {
        Telvo::Event<CameraType> e("ChangeCamera", role);
        Telvo::TelvoExtensions::dispatchEvent(*this, e);
    }
};

TEST_F(GameCamerasTest, AuthoredRigsAndManagerSwitchOnChangeCamera) {
    auto op = Scenes::loadFromText(kScene, "scenes/Cameras.json");
    frames(1);
    ASSERT_TRUE(op->isDone());
    ASSERT_TRUE(op->error().empty()) << op->error();

    auto* play = rt->find("Play")->getComponent<MainCamera>();
    auto* blend = rt->find("Blend")->getComponent<TransitionCamera>();
    auto* intro = rt->find("Intro")->getComponent<CamFollow>();
    ASSERT_TRUE(play && blend && intro);
    EXPECT_EQ(play->type(), CameraType::Main);
    EXPECT_EQ(play->updateMethod(), Telvo::CameraUpdateMethod::Late);
    // Placed behind the vehicle, which faces world -Z: "behind" is +Z.
    expectNear(play->transform().position(), Vector3(4, 12, 19), 1e-4f);
    EXPECT_TRUE(blend->isTransitionCamera());

    auto* manager = CameraManager::instance();
    ASSERT_NE(manager, nullptr);
    manager->initialize();
    EXPECT_EQ(manager->currentCamera(), intro);
    // Two rigs of the role Transition: the later one is registered.
    EXPECT_EQ(manager->bringCamera(CameraType::Transition), blend);

    rt->find("Sender")->addComponent<Sender>().request(CameraType::Main);
    EXPECT_EQ(manager->currentCamera(), play);
    EXPECT_TRUE(blend->cameraEnabled());
    frames(30);
    EXPECT_TRUE(manager->busy());
    frames(31);
    EXPECT_FALSE(manager->busy());
    EXPECT_TRUE(play->cameraEnabled());
    EXPECT_FALSE(blend->cameraEnabled());
    EXPECT_FALSE(intro->cameraEnabled());
    EXPECT_EQ(manager->activeCamera(), play->camera());
}

TEST_F(GameCamerasTest, CamFollowTrailsInWorldAxesWithoutTurning) {
    Transform& target = scene().createObject("Vehicle").transform();
    target.setEulerAngles(Vector3(0, 90, 0));
    SceneObject& o = scene().createObject("Follow");
    o.setActive(false);
    o.transform().setEulerAngles(Vector3(60, 0, 0));
    o.addComponent<Camera>();
    o.addComponent<AudioListener>();
    auto& follow = o.addComponent<CamFollow>();
    readFields(follow, json::parse(R"({"_positionOffset": [0, 10, -6], "_smoothTime": 0.2,
                                       "_followX": true, "_followY": false, "_followZ": true,
                                       "_useSmooth": false})"));
    o.setActive(true);
    // Given after creation: no placement at creation, and the locked height reads 0.
    follow.changeTarget(&target, true);

    target.setPosition(Vector3(20, 5, 0));
    frames(1);
    // Smoothed although _useSmooth is off: one frame covers only a little of the way.
    EXPECT_LT(o.transform().position().x, 5.0f);
    frames(120);
    // The offset is not turned with the target; the height is the locked one.
    expectNear(o.transform().position(), Vector3(20, 10, -6), 1e-3f);
    EXPECT_LT(math::angle(o.transform().rotation(), math::euler(60, 0, 0)), 1e-3f);

    // Without a target it stays and says so once.
    follow.changeTarget(nullptr, true);
    LogCapture log;
    frames(3);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text,
              "[CamFollow::updateLogic] 'Follow' has no target: set _target to follow one.");
}

TEST_F(GameCamerasTest, FOVControllerPicksOneOfThreeBandsAtItsBounds) {
    struct Case {
        int width, height;
        float fov;
    };
    for (const Case& c : {Case{1080, 2280, 65}, Case{1080, 2400, 65}, Case{1080, 1920, 60},
                          Case{1080, 2279, 60}, Case{1536, 2048, 55}, Case{2048, 1536, 55}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        scene().clear();
        Screen::setResolution(c.width, c.height);
        SceneObject& cam = scene().createObject("Main Camera");
        cam.setTag("MainCamera");
        Camera& camera = cam.addComponent<Camera>();
        auto& fov = scene().createObject("FOV").addComponent<FOVController>();
        EXPECT_FLOAT_EQ(fov.currentFOV(), c.fov);
        EXPECT_FLOAT_EQ(camera.fieldOfView, c.fov);
        EXPECT_FLOAT_EQ(fov.defaultFOV(), 60);
        // Chosen once: a new screen size changes nothing.
        Screen::setResolution(1536, 2048);
        frames(1);
        EXPECT_FLOAT_EQ(camera.fieldOfView, c.fov);
    }
}

TEST_F(GameCamerasTest, FOVControllerFindsTheMainCameraWhileTheSceneIsCreated) {
    Screen::setResolution(1536, 2048);
    // The controller comes before the camera in the file: the camera is not enabled yet when
    // the controller's creation step runs.
    auto op = Scenes::loadFromText(R"({"objects": [
      {"id": 1, "name": "FOV", "components": [{"type": "FOVController", "id": 2, "fields": {"fov_IPad": 48}}]},
      {"id": 3, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "id": 4}]}]})",
                                   "scenes/Fov.json");
    frames(1);
    ASSERT_TRUE(op->error().empty()) << op->error();
    EXPECT_FLOAT_EQ(rt->find("Main Camera")->getComponent<Camera>()->fieldOfView, 48);
}

TEST_F(GameCamerasTest, LookCameraTurnsAboutTheVerticalOnlyToFaceTheCamera) {
    SceneObject& cam = scene().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    SceneObject& sign = scene().createObject("Sign");
    sign.transform().setPosition(Vector3(2, 1, 2));
    sign.addComponent<LookCamera>();
    for (Vector3 at : {Vector3(12, 40, 2), Vector3(2, -5, -8), Vector3(-1, 3, 5)}) {
        cam.transform().setPosition(at);
        frames(1);
        const Vector3 toward = math::normalized(Vector3(at.x - 2, 0, at.z - 2));
        expectNear(sign.transform().forward(), toward, 1e-4f);
        expectNear(sign.transform().up(), Vector3(0, 1, 0), 1e-4f);
    }
}

}  // namespace
