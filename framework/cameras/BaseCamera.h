#pragma once
// A camera rig: a component on a scene object that also carries an engine::Camera and an
// engine::AudioListener. Each step it places its own object relative to a target transform:
// a position offset in the target's local axes, a rotation offset applied after the target's
// rotation, per-axis locking to the coordinate captured at creation, optional smoothing, and a
// one-second hand-over when the target changes. `TCameraType` is the game's role enumeration,
// by which BaseCameraManager registers and finds its rigs.
//
//   enum class CameraType : std::int32_t { Transition = 0, Main = 1 };
//   class MainCamera : public Telvo::BaseCamera<CameraType> {
//   public:
//       static void reflect(engine::TypeBuilder<MainCamera>& t) { reflectFields(t); }
//   };
//   ENGINE_TYPE(MainCamera, engine::Component)
//
//   rig->changeTarget(&vehicle.transform(), false);   // glides over to the vehicle in 1 s
//
// The rig keeps following while its camera is disabled; stopFollow pauses it.

#include "engine/audio/AudioListener.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "framework/cameras/CameraUpdateMethod.h"

#include <fmt/format.h>

#include <stdexcept>
#include <type_traits>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

template <class TCameraType>
class BaseCamera : public engine::Component {
    static_assert(std::is_enum_v<TCameraType>, "BaseCamera: the role type must be an enumeration");

public:
    using CameraType = TCameraType;

    // Prefix of the name of the hand-over object each rig makes for itself.
    static constexpr const char* kTransitionTargetPrefix = "__TransitionTarget_";
    // Length of a hand-over in seconds of game time.
    static constexpr float kHandOverSeconds = 1.0f;

    // Follows `newTarget` from now on: at once (`instant`; the next step follows it, smoothed or
    // not), or through a one-second hand-over in which the rig follows its hand-over object while
    // that travels from the current target's placement to the new target (which may move). A
    // hand-over requested during a hand-over starts from where the hand-over object is. Without a
    // current target the hand-over starts from the placement the rig is looking from. An empty
    // `newTarget` leaves the rig without a target: it stops where it is.
    void changeTarget(engine::Transform* newTarget, bool instant) {
        _prevTarget = _target;
        if (instant || !newTarget) {
            _target.reset(newTarget);
            _targetTransitionActive = false;
            _transitionElapsedTime = 0;
            return;
        }
        engine::Transform* handOver = _transitionTarget.get();
        if (!handOver) {  // the hand-over object was destroyed from outside: switch at once
            _target.reset(newTarget);
            _targetTransitionActive = false;
            return;
        }
        if (engine::Transform* current = _target.get()) {
            _prevTargetPosition = current->position();
            _prevTargetRotation = current->rotation();
        } else {
            // The target this placement would follow: the inverse of the offsets.
            _prevTargetRotation =
                cachedTransform().rotation() * glm::inverse(engine::math::euler(_rotationOffset));
            _prevTargetPosition = cachedTransform().position() - _prevTargetRotation * _positionOffset;
        }
        _originalTarget.reset(newTarget);
        _transitionElapsedTime = 0;
        _target.reset(handOver);
        _targetTransitionActive = true;
    }

    void setSmoothFollow(bool state) noexcept { _useSmooth = state; }

    // Camera and audio listener off / on; the scene object stays active and the rig keeps
    // following. Throws std::logic_error when the rig's object lacks either component.
    void disableCamera() { setCameraEnabled(false, "disableCamera"); }
    void enableCamera() { setCameraEnabled(true, "enableCamera"); }
    // Whether both the camera and the audio listener are enabled.
    [[nodiscard]] bool cameraEnabled() const {
        return _camera && _camera->enabled() && _audioListener && _audioListener->enabled();
    }

    void stopFollow() noexcept { _doNotUpdate = true; }
    void startFollow() noexcept { _doNotUpdate = false; }
    [[nodiscard]] bool isFollowing() const noexcept { return !_doNotUpdate; }

    void changeFollowStates(bool x, bool y, bool z) noexcept {
        _followX = x;
        _followY = y;
        _followZ = z;
    }

    [[nodiscard]] TCameraType type() const noexcept { return _type; }
    [[nodiscard]] bool isTransitionCamera() const noexcept { return _isTransitionCamera; }
    // The camera component found on the rig's object at creation (nullptr when there is none).
    [[nodiscard]] engine::Camera* camera() const noexcept { return _camera.get(); }
    [[nodiscard]] engine::AudioListener* audioListener() const noexcept { return _audioListener.get(); }
    [[nodiscard]] CameraUpdateMethod updateMethod() const noexcept { return _updateMethod; }

    // The camera's vertical field of view in degrees. Throws std::logic_error without a camera.
    [[nodiscard]] float FOV() const { return requireCamera("FOV").fieldOfView; }
    void setFOV(float degrees) { requireCamera("FOV").fieldOfView = degrees; }

    // What the rig follows now (during a hand-over: the hand-over object), or nullptr.
    [[nodiscard]] engine::Transform* target() const noexcept { return _target.get(); }
    // During a hand-over: the target being handed over to.
    [[nodiscard]] engine::Transform* handOverTarget() const noexcept {
        return _targetTransitionActive ? _originalTarget.get() : nullptr;
    }
    [[nodiscard]] bool isHandingOver() const noexcept { return _targetTransitionActive; }
    // The hand-over object (a child of the rig named "__TransitionTarget_" + the object's name).
    [[nodiscard]] engine::Transform* transitionTarget() const noexcept { return _transitionTarget.get(); }

    // Creation: makes the hand-over object, finds the camera and the audio listener, and places
    // the rig at its target when it has one (capturing the target's position for locked axes).
    void awake() override {
        engine::SceneObject& self = sceneObject();
        engine::SceneObject& handOver =
            self.scene() ? self.scene()->createObject(kTransitionTargetPrefix + self.name())
                         : engine::createObject(kTransitionTargetPrefix + self.name());
        handOver.transform().setParent(&transform(), true);
        _transitionTarget.reset(&handOver.transform());

        _camera.reset(getComponent<engine::Camera>());
        _audioListener.reset(getComponent<engine::AudioListener>());
        _cachedTransform.reset(&transform());

        if (engine::Transform* target = _target.get()) {
            placeAt(target->position(), target->rotation());
            _initialTargetPosition = target->position();
        }
    }

    void update() override {
        if (!_doNotUpdate && _updateMethod == CameraUpdateMethod::Default) updateLogic();
    }
    void fixedUpdate() override {
        if (!_doNotUpdate && _updateMethod == CameraUpdateMethod::Fixed) updateLogic();
    }
    void lateUpdate() override {
        if (!_doNotUpdate && _updateMethod == CameraUpdateMethod::Late) updateLogic();
    }

    // The hand-over object belongs to the rig: it goes when the rig goes, also when only the
    // component is removed.
    void onDestroy() override {
        if (engine::Transform* handOver = _transitionTarget.get()) engine::destroy(handOver->sceneObject());
    }

    // The authored fields, in order, for the reflect function of a concrete rig.
    template <class Derived>
    static void reflectFields(engine::TypeBuilder<Derived>& t) {
        t.field("_target", &BaseCamera::_target)
            .field("_type", &BaseCamera::_type)
            .field("_updateMethod", &BaseCamera::_updateMethod)
            .field("_positionOffset", &BaseCamera::_positionOffset)
            .field("_rotationOffset", &BaseCamera::_rotationOffset)
            .field("_followX", &BaseCamera::_followX)
            .field("_followY", &BaseCamera::_followY)
            .field("_followZ", &BaseCamera::_followZ)
            .field("_isTransitionCamera", &BaseCamera::_isTransitionCamera)
            .field("_useSmooth", &BaseCamera::_useSmooth)
            .field("_smoothTime", &BaseCamera::_smoothTime)
            .field("_rotationTime", &BaseCamera::_rotationTime)
            .field("_doNotUpdate", &BaseCamera::_doNotUpdate);
    }

protected:
    BaseCamera() = default;

    // One following step (see the class comment). Subclasses may replace it.
    virtual void updateLogic() {
        if (!_target) return;
        if (_targetTransitionActive) stepHandOver();
        engine::Transform* target = _target.get();
        if (!target) return;

        const engine::Vector3 p = goalPoint(*target);
        const engine::Quaternion targetRotation = target->rotation();
        engine::Transform& self = cachedTransform();
        if (_useSmooth) {
            _targetPosition = p + targetRotation * _positionOffset;
            _targetRotation = targetRotation * engine::math::euler(_rotationOffset);
            _deltaTime = _updateMethod == CameraUpdateMethod::Fixed ? engine::Time::fixedDeltaTime()
                                                                    : engine::Time::deltaTime();
            // A rotation time of zero (or less) turns at once.
            const float blend = _rotationTime > 0 ? engine::math::clamp01(_deltaTime / _rotationTime) : 1.0f;
            self.setRotation(engine::math::slerp(self.rotation(), _targetRotation, blend));
            self.setPosition(engine::math::smoothDamp(self.position(), _targetPosition, _velocity,
                                                      _smoothTime, engine::Time::deltaTime()));
        } else {
            placeAt(p, targetRotation);
        }
        // Moving the rig carries its child, the hand-over object, along: put it back where the
        // hand-over step placed it, so that it stays where a further hand-over would start.
        if (_targetTransitionActive)
            if (engine::Transform* handOver = _transitionTarget.get())
                handOver->setPositionAndRotation(_handOverPosition, _handOverRotation);
    }

    // The target's world position with each locked axis taken from the creation-time position.
    [[nodiscard]] engine::Vector3 goalPoint(const engine::Transform& target) const {
        engine::Vector3 p = target.position();
        if (!_followX) p.x = _initialTargetPosition.x;
        if (!_followY) p.y = _initialTargetPosition.y;
        if (!_followZ) p.z = _initialTargetPosition.z;
        return p;
    }

    // The rig's own transform (cached at creation).
    [[nodiscard]] engine::Transform& cachedTransform() const {
        engine::Transform* t = _cachedTransform.get();
        return t ? *t : transform();
    }

    // Authored fields.
    engine::Ref<engine::Transform> _target;
    TCameraType _type{};
    CameraUpdateMethod _updateMethod = CameraUpdateMethod::Default;
    engine::Vector3 _positionOffset{0, 0, 0};
    engine::Vector3 _rotationOffset{0, 0, 0};  // Euler angles in degrees
    bool _followX = false;
    bool _followY = false;
    bool _followZ = false;
    bool _isTransitionCamera = false;
    bool _useSmooth = false;
    float _smoothTime = 0.1f;    // seconds
    float _rotationTime = 0.5f;  // seconds: divisor of the per-step rotation blend factor
    bool _doNotUpdate = false;

    // Run-time state.
    engine::Ref<engine::Transform> _cachedTransform;
    engine::Vector3 _velocity{0, 0, 0};
    engine::Vector3 _targetPosition{0, 0, 0};
    engine::Quaternion _targetRotation{1, 0, 0, 0};
    engine::Vector3 _initialTargetPosition{0, 0, 0};  // never renewed, not even by changeTarget
    float _deltaTime = 0;
    engine::Ref<engine::Camera> _camera;
    engine::Ref<engine::AudioListener> _audioListener;
    bool _targetTransitionActive = false;
    float _transitionElapsedTime = 0;
    engine::Vector3 _prevTargetPosition{0, 0, 0};
    engine::Quaternion _prevTargetRotation{1, 0, 0, 0};
    engine::Ref<engine::Transform> _prevTarget;
    engine::Ref<engine::Transform> _transitionTarget;
    engine::Ref<engine::Transform> _originalTarget;

private:
    // Position = p + target rotation applied to the offset; rotation = target rotation x offset.
    void placeAt(const engine::Vector3& p, const engine::Quaternion& targetRotation) {
        cachedTransform().setPositionAndRotation(p + targetRotation * _positionOffset,
                                                 targetRotation * engine::math::euler(_rotationOffset));
    }

    // Moves the hand-over object a step from the old placement toward the new target; after one
    // second the new target is the target again.
    void stepHandOver() {
        engine::Transform* original = _originalTarget.get();
        engine::Transform* handOver = _transitionTarget.get();
        if (!original || !handOver) {
            // The new target (or the hand-over object) was destroyed meanwhile: nothing to glide to.
            _targetTransitionActive = false;
            _transitionElapsedTime = 0;
            _target.reset(original);
            return;
        }
        float& t = _transitionElapsedTime;
        const float k = engine::math::clamp01(t / kHandOverSeconds);
        _handOverPosition = _prevTargetPosition + (original->position() - _prevTargetPosition) * k;
        _handOverRotation = engine::math::slerp(_prevTargetRotation, original->rotation(), k);
        handOver->setPositionAndRotation(_handOverPosition, _handOverRotation);
        if (t >= kHandOverSeconds) {
            t = 0;
            _targetTransitionActive = false;
            _target = _originalTarget;
        }
        // Game time of the pass the rig moves in (the physics step in the physics pass), so that
        // a hand-over lasts one second in every pass.
        t += engine::Time::deltaTime();
    }

    engine::Camera& requireCamera(const char* method) const {
        engine::Camera* c = _camera.get();
        if (!c)
            throw std::logic_error(fmt::format(
                "[BaseCamera::{0}] '{1}' has no Camera component: add a Camera to the rig's object", method,
                ownerOrNull() ? sceneObject().name() : std::string("?")));
        return *c;
    }

    void setCameraEnabled(bool on, const char* method) {
        // Components added after creation are found here too.
        if (!_camera) _camera.reset(getComponent<engine::Camera>());
        if (!_audioListener) _audioListener.reset(getComponent<engine::AudioListener>());
        engine::Camera& c = requireCamera(method);
        engine::AudioListener* l = _audioListener.get();
        if (!l)
            throw std::logic_error(
                fmt::format("[BaseCamera::{0}] '{1}' has no AudioListener component: add an "
                            "AudioListener to the rig's object",
                            method, sceneObject().name()));
        c.setEnabled(on);
        l->setEnabled(on);
    }

    engine::Vector3 _handOverPosition{0, 0, 0};
    engine::Quaternion _handOverRotation{1, 0, 0, 0};
};

}  // namespace Telvo
