// Cameras: a BaseCameraManager with three rigs and a transition rig, switching through a queue of
// blends.
//
//   - the rigs are children of the object tagged "CameraParentTag"; each carries a Camera, an
//     AudioListener and a rig component with its role; the first child is live after initialize;
//   - the "Player" rig follows a moving vehicle with an offset in the vehicle's axes;
//   - three blended switches are requested in one frame: they play one after another, each
//     with its own easing, and every frame exactly one rig is live (the transition rig while a
//     blend runs);
//   - a "ChangeCamera" event, sent by a component that knows nothing of the manager, queues a
//     fourth blend.

#include "engine/audio/AudioListener.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "framework/cameras/BaseCamera.h"
#include "framework/cameras/BaseCameraManager.h"
#include "framework/core/Dispatcher.h"
#include "framework/core/Event.h"
#include "framework/core/TelvoExtensions.h"

#include <cstdio>
#include <string>

// The roles of this program's rigs; a game has its own enumeration.
enum class View : int { Transition, Overview, Player, Shop };

const char* toString(View v) {
    switch (v) {
        case View::Transition:
            return "Transition";
        case View::Overview:
            return "Overview";
        case View::Player:
            return "Player";
        case View::Shop:
            return "Shop";
    }
    return "?";
}

// A rig: the framework's BaseCamera over View. Scene files would author its fields; here the
// program sets them before the rig's creation step.
class Rig : public Telvo::BaseCamera<View> {
public:
    void setUp(View role, engine::Transform* target, engine::Vector3 offset, bool isTransition) {
        _type = role;
        _target.reset(target);
        _positionOffset = offset;
        _isTransitionCamera = isTransition;
        changeFollowStates(true, true, true);
    }
};

class Cameras : public Telvo::BaseCameraManager<View> {};

// Drives along +X at 4 units per second.
class Vehicle : public engine::Component {
public:
    void update() override { transform().translate(engine::Vector3(4, 0, 0) * engine::Time::deltaTime()); }
};

// Asks for a view by event: it holds no reference to the manager.
class ShopDoor : public engine::Component {
public:
    void open() {
        Telvo::Event<View> e("ChangeCamera", View::Shop);
        Telvo::TelvoExtensions::dispatchEvent(*this, e);
    }
};

Rig& makeRig(engine::SceneObject& parent, const char* name, View role, engine::Vector3 at,
             engine::Transform* target = nullptr, engine::Vector3 offset = {}, bool isTransition = false) {
    engine::SceneObject& o = engine::createObject(name);
    o.transform().setParent(&parent.transform());
    o.transform().setPosition(at);
    o.setActive(false);  // configure before the creation step
    o.addComponent<engine::Camera>();
    o.addComponent<engine::AudioListener>();
    Rig& rig = o.addComponent<Rig>();
    rig.setUp(role, target, offset, isTransition);
    o.setActive(true);
    return rig;
}

// The name of the one live rig, or a warning when there is not exactly one.
std::string liveRig(engine::SceneObject& parent) {
    std::string live;
    int count = 0;
    for (Rig* r : parent.getComponentsInChildren<Rig>())
        if (r->cameraEnabled()) {
            live = r->sceneObject().name();
            ++count;
        }
    return count == 1 ? live : "(" + std::to_string(count) + " live rigs!)";
}

int main() {
    engine::Runtime rt;
    rt.createScene("Cameras");
    engine::createObject("Dispatcher").addComponent<Telvo::Dispatcher>();

    engine::SceneObject& vehicle = engine::createObject("Vehicle");
    vehicle.addComponent<Vehicle>();

    engine::SceneObject& parent = engine::createObject("CameraRigs");
    parent.setTag(Cameras::CameraTag);  // "CameraParentTag"
    makeRig(parent, "Overview", View::Overview, {0, 60, -20});
    makeRig(parent, "Transition", View::Transition, {0, 0, 0}, nullptr, {}, true);
    makeRig(parent, "Player", View::Player, {}, &vehicle.transform(), {0, 6, -8});
    makeRig(parent, "Shop", View::Shop, {30, 4, 12});

    Cameras& cameras = engine::createObject("CameraManager").addComponent<Cameras>();
    cameras.initialize();
    std::printf("after initialize: %s is live\n", liveRig(parent).c_str());

    std::string arrivals;
    auto arrived = [&](Telvo::BaseCamera<View>* rig) {
        arrivals += (arrivals.empty() ? "" : ", ") + rig->sceneObject().name();
        std::printf("[t=%.2f]   callback: arrived at %s\n", engine::Time::time(),
                    rig->sceneObject().name().c_str());
    };
    // Three requests in one frame: each waits for the one before it.
    cameras.switchCamera(View::Player, 1.0f, engine::Ease::InOutSine, arrived);
    cameras.switchCamera(View::Shop, 0.5f, engine::Ease::OutBack, arrived);
    cameras.switchCamera(View::Overview, 1.0f, engine::Ease::Linear, arrived);
    std::printf("queued 3 blends; current is already %s\n",
                cameras.currentCamera()->sceneObject().name().c_str());

    ShopDoor& door = engine::createObject("ShopDoor").addComponent<ShopDoor>();
    std::string last = liveRig(parent);
    for (int frame = 1; frame <= 260; ++frame) {
        if (frame == 180) {
            std::printf("[t=%.2f] the shop door sends ChangeCamera(Shop)\n", engine::Time::time());
            door.open();
        }
        rt.tick(1.0f / 60.0f);
        const std::string live = liveRig(parent);
        if (live != last || frame % 30 == 0) {
            const engine::Vector3 p = parent.transform().find(live)
                                          ? parent.transform().find(live)->position()
                                          : engine::Vector3(0);
            std::printf("[t=%.2f] live: %-10s at (%.1f, %.1f, %.1f)%s\n", engine::Time::time(), live.c_str(),
                        p.x, p.y, p.z, cameras.busy() ? "  (blending)" : "");
            last = live;
        }
    }
    std::printf("cameras: done, blends arrived at %s; %s live\n", arrivals.c_str(), liveRig(parent).c_str());
    return 0;
}
