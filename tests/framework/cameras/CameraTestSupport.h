#pragma once
// A rig over a test role enumeration whose authored fields the tests set directly, and a maker
// of rig objects (camera + audio listener + rig) configured before their creation step.

#include "engine/audio/AudioListener.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "framework/cameras/BaseCamera.h"

#include <cstdint>
#include <functional>
#include <string>

namespace camera_test {

enum class Role : std::int32_t { Transition = 0, Main = 1, Close = 2, Wide = 3, Missing = 4 };

inline const char* toString(Role r) {
    switch (r) {
        case Role::Transition:
            return "Transition";
        case Role::Main:
            return "Main";
        case Role::Close:
            return "Close";
        case Role::Wide:
            return "Wide";
        case Role::Missing:
            return "Missing";
    }
    return "?";
}

class TestRig : public Telvo::BaseCamera<Role> {
public:
    using BaseCamera::_followX;
    using BaseCamera::_followY;
    using BaseCamera::_followZ;
    using BaseCamera::_isTransitionCamera;
    using BaseCamera::_positionOffset;
    using BaseCamera::_rotationOffset;
    using BaseCamera::_rotationTime;
    using BaseCamera::_smoothTime;
    using BaseCamera::_target;
    using BaseCamera::_type;
    using BaseCamera::_updateMethod;
    using BaseCamera::_useSmooth;
};

// A rig object named `name` in `scene`, configured by `setUp` before its creation step runs.
inline TestRig& makeRig(engine::Scene& scene, const std::string& name,
                        const std::function<void(TestRig&)>& setUp = {},
                        engine::Transform* parent = nullptr) {
    engine::SceneObject& o = scene.createObject(name);
    o.setActive(false);
    if (parent) o.transform().setParent(parent, false);
    o.addComponent<engine::Camera>();
    o.addComponent<engine::AudioListener>();
    TestRig& rig = o.addComponent<TestRig>();
    if (setUp) setUp(rig);
    o.setActive(true);
    return rig;
}

}  // namespace camera_test
