#pragma once
// The generic camera manager: a scene-scoped singleton that gathers the camera rigs placed under
// the object tagged "CameraParentTag" (in child order), keeps exactly one of them live (camera and
// audio listener enabled) and switches between them:
//   - at once (duration <= 0);
//   - through a blend of `duration` seconds with an easing curve, carried out by the transition
//     rig (the rig marked _isTransitionCamera). Blends are queued and played one after another
//     in request order; each request makes its destination current at once, so the next request
//     blends from there. Between two queued blends the first one's destination is live for one
//     frame. An instant switch requested while blends are queued waits its turn too (a cut),
//     so that the last request always wins and no two rigs are ever live together.
// A second, simpler mechanism puts rigs aside on a stack (pushCamera / popCamera) by deactivating
// and activating their whole scene objects. Other components switch without a reference to the
// manager by dispatching "ChangeCamera" with a role as payload (a linear one-second blend).
//
//   enum class CameraType : std::int32_t { Transition = 0, Main = 1 };
//   class CameraManager : public Telvo::BaseCameraManager<CameraType> { ... };
//   ENGINE_TYPE(CameraManager, engine::Component)
//
//   auto* cams = Telvo::BaseCameraManager<CameraType>::instance();
//   cams->initialize();
//   cams->switchCamera(CameraType::Main, 0.8f, engine::Ease::OutBack, [](auto* rig) { ... });
//
// A role reads in messages through an ADL-found toString(role) when there is one, else as its
// number. The blend driver runs in the manager's late per-frame pass on the main thread.

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "framework/cameras/BaseCamera.h"
#include "framework/core/BaseSingleton.h"
#include "framework/core/Event.h"
#include "framework/core/TelvoExtensions.h"

#include <fmt/format.h>

#include <functional>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Telvo {

// A role's name: an ADL-found toString(role) when there is one, else its number. (Looked up
// outside the class, where no member of that name hides the role enumeration's own.)
template <class TCameraType>
[[nodiscard]] std::string cameraTypeName(TCameraType type) {
    if constexpr (requires { toString(type); })
        return std::string(toString(type));
    else
        return std::to_string(static_cast<long long>(type));
}

template <class TCameraType>
class BaseCameraManager : public BaseSingleton<BaseCameraManager<TCameraType>> {
public:
    using Rig = BaseCamera<TCameraType>;
    using Callback = std::function<void(Rig*)>;

    // The tag of the object whose direct children are the rigs.
    inline static std::string CameraTag = "CameraParentTag";
    // The event that requests a switch; its payload is the role (Event<TCameraType>).
    static constexpr const char* ChangeCameraEvent = "ChangeCamera";

    // One switch waiting in the queue or running. A duration of zero marks an instant switch that
    // waits behind blends (no transition rig, no callback).
    class CustomTransition {
    public:
        engine::Ref<Rig> from;
        engine::Ref<Rig> to;
        engine::Ref<Rig> transition;
        float duration = 0;     // seconds
        float elapsedTime = 0;  // progress 0..1
        engine::Ease ease = engine::Ease::Linear;
        Callback onCompleteCallback;  // called with `to` when the blend ends; may be empty

        void initialize(Rig* transitionRig, Rig* fromRig, Rig* toRig, float seconds, engine::Ease easeType,
                        Callback callback) {
            transition.reset(transitionRig);
            from.reset(fromRig);
            to.reset(toRig);
            duration = seconds;
            ease = easeType;
            onCompleteCallback = std::move(callback);
        }
    };

    // Creation: the singleton's registration, then the parent of the rigs is looked up by tag.
    void awake() override {
        BaseSingleton<BaseCameraManager<TCameraType>>::awake();
        if (this->isDestroyed()) return;  // a surplus copy has removed itself
        _selectedCameras.clear();
        _cachedDict.clear();
        _cameraStack.clear();
        _customTransitionOperations.clear();
        findParent();
        if (!_PARENT)
            engine::Log::errorFormat(
                "[CameraManager::Awake] No object is tagged '{0}': tag the object whose children are the "
                "camera rigs.",
                CameraTag);
    }

    void onEnable() override {
        TelvoExtensions::addListener(*this, ChangeCameraEvent, &BaseCameraManager::onChangeCamera);
    }
    void onDisable() override {
        TelvoExtensions::removeListener(*this, ChangeCameraEvent, &BaseCameraManager::onChangeCamera);
        this->stopAllRoutines();
    }

    // Collects the rigs under the parent in child order, registers each under its role (a later
    // rig of a role replaces an earlier one; the last rig marked as transition rig is the
    // transition rig), disables them all and makes the first one live. Throws std::logic_error,
    // changing nothing, when there is no parent, no rig, or a child without a rig.
    virtual void initialize() {
        if (!_PARENT) findParent();
        engine::Transform* parent = _PARENT.get();
        if (!parent)
            throw std::logic_error(
                fmt::format("[CameraManager::initialize] No object is tagged '{0}': tag the object whose "
                            "children are the camera rigs.",
                            CameraTag));
        std::vector<Rig*> found;
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::Transform* child = parent->getChild(i);
            Rig* rig = child->sceneObject().template getComponent<Rig>();
            if (!rig)
                throw std::logic_error(fmt::format(
                    "[CameraManager::initialize] '{0}' under '{1}' has no camera rig: give every child of "
                    "the camera parent a rig component, or move the object elsewhere.",
                    child->sceneObject().name(), parent->sceneObject().name()));
            found.push_back(rig);
        }
        if (found.empty())
            throw std::logic_error(
                fmt::format("[CameraManager::initialize] '{0}' holds no camera rig: add at least one rig as "
                            "its child.",
                            parent->sceneObject().name()));

        // The earlier registration goes; the rigs themselves stay (they are collected again).
        _cachedDict.clear();
        _selectedCameras.clear();
        _transitionCamera.reset();
        for (Rig* rig : found) {
            _selectedCameras.emplace_back(rig);
            rig->transform().setParent(parent, true);
            _cachedDict[rig->type()] = engine::Ref<Rig>(rig);
            if (rig->isTransitionCamera()) _transitionCamera.reset(rig);
        }
        for (Rig* rig : found) rig->disableCamera();
        _currentCamera.reset(found.front());
        found.front()->enableCamera();
    }

    // Makes the rig of `type` live: at once when `duration` <= 0, else through a blend of
    // `duration` seconds shaped by `easeType`, after which `onCallback` (when given) is called
    // with the destination. A switch to the live rig with a positive duration does nothing. When
    // no rig is live yet, `type` goes live at once and the callback is called. Throws
    // std::logic_error when no rig is registered for `type`, or for a blend without a transition
    // rig; nothing changes then.
    void switchCamera(TCameraType type, float duration, engine::Ease easeType, Callback onCallback = {}) {
        Rig* from = _currentCamera.get();
        Rig* to = bringCamera(type);
        if (!from) {
            to->enableCamera();
            _currentCamera.reset(to);
            if (onCallback) {
                Callback cb = std::move(onCallback);
                cb(to);
            }
            return;
        }
        if (duration <= 0) {
            if (hasPendingSwitches()) {
                // Blends are under way: the cut comes when its turn does.
                CustomTransition cut;
                cut.initialize(nullptr, from, to, 0, engine::Ease::Linear, {});
                _customTransitionOperations.push_back(std::move(cut));
            } else {
                from->disableCamera();
                to->enableCamera();
            }
            _currentCamera.reset(to);
            return;
        }
        if (from == to) return;
        Rig* transition = _transitionCamera.get();
        if (!transition)
            throw std::logic_error(
                fmt::format("[CameraManager::switchCamera] No transition camera to blend to '{0}' with: mark "
                            "one rig under '{1}' as transition camera and call initialize, or switch with "
                            "duration 0.",
                            cameraTypeName(type), CameraTag));
        // The first blend of an idle manager starts where `from` is, also for this frame's picture
        // when the driver has already run.
        if (!hasPendingSwitches())
            transition->transform().setPositionAndRotation(from->transform().position(),
                                                           from->transform().rotation());
        from->disableCamera();
        to->disableCamera();
        _currentCamera.reset(to);
        transition->enableCamera();
        CustomTransition blend;
        blend.initialize(transition, from, to, duration, easeType, std::move(onCallback));
        _customTransitionOperations.push_back(std::move(blend));
    }

    // Puts the live rig aside (its whole object inactive) and makes the rig of `type` current by
    // activating its object. The enabled state of cameras and listeners does not change. Does
    // nothing when the live rig is already on the stack. Throws like bringCamera.
    void pushCamera(TCameraType type) {
        Rig* current = _currentCamera.get();
        for (const engine::Ref<Rig>& r : _cameraStack)
            if (r.get() == current) return;
        Rig* next = bringCamera(type);  // before anything changes
        _cameraStack.emplace_back(current);
        if (current) current->sceneObject().setActive(false);
        next->sceneObject().setActive(true);
        _currentCamera.reset(next);
    }

    // Deactivates the live rig's object and makes the rig on top of the stack current again.
    // Throws std::logic_error when the stack is empty.
    void popCamera() {
        if (_cameraStack.empty())
            throw std::logic_error(
                "[CameraManager::popCamera] The camera stack is empty: pushCamera before popCamera.");
        engine::Ref<Rig> previous = _cameraStack.back();
        _cameraStack.pop_back();
        if (Rig* current = _currentCamera.get()) current->sceneObject().setActive(false);
        if (Rig* p = previous.get()) p->sceneObject().setActive(true);
        _currentCamera = previous;
    }

    // The rig registered for `type`. Throws std::logic_error when there is none or it is gone.
    [[nodiscard]] Rig* bringCamera(TCameraType type) const {
        auto it = _cachedDict.find(type);
        Rig* rig = it == _cachedDict.end() ? nullptr : it->second.get();
        if (!rig)
            throw std::logic_error(fmt::format("[CameraManager::bringCamera] '{0}' camera cannot be found!",
                                               cameraTypeName(type)));
        return rig;
    }

    // The camera component of the live rig (during a blend: of its destination), or nullptr.
    [[nodiscard]] engine::Camera* activeCamera() const {
        Rig* r = _currentCamera.get();
        return r ? r->camera() : nullptr;
    }

    // Inspection (tests, tools).
    [[nodiscard]] Rig* currentCamera() const noexcept { return _currentCamera.get(); }
    [[nodiscard]] Rig* transitionCamera() const noexcept { return _transitionCamera.get(); }
    [[nodiscard]] bool busy() const noexcept { return _busy; }
    // Switches queued or running.
    [[nodiscard]] std::size_t pendingSwitches() const noexcept { return _customTransitionOperations.size(); }
    [[nodiscard]] std::vector<Rig*> cameras() const {
        std::vector<Rig*> out;
        for (const auto& r : _selectedCameras)
            if (Rig* rig = r.get()) out.push_back(rig);
        return out;
    }
    [[nodiscard]] std::size_t stackDepth() const noexcept { return _cameraStack.size(); }
    [[nodiscard]] engine::Transform* parent() const noexcept { return _PARENT.get(); }

    // The blend driver.
    void lateUpdate() override { driveTransitions(); }

protected:
    BaseCameraManager() = default;

    // "ChangeCamera": a linear one-second blend to the rig of the payload's role.
    void onChangeCamera(engine::Object* /*sender*/, Event<TCameraType>& e) {
        switchCamera(e.data(), 1.0f, engine::Ease::Linear, {});
    }

private:
    [[nodiscard]] bool hasPendingSwitches() const noexcept { return !_customTransitionOperations.empty(); }

    void findParent() {
        engine::Runtime* rt = engine::Runtime::currentOrNull();
        engine::SceneObject* o = rt ? rt->findWithTag(CameraTag) : nullptr;
        _PARENT.reset(o ? &o->transform() : nullptr);
    }

    void driveTransitions() {
        if (!_busy) {
            if (_customTransitionOperations.empty()) return;
            CustomTransition& head = _customTransitionOperations.front();
            if (head.duration <= 0) {
                finishCut(head);
                return;
            }
            Rig* transition = head.transition.get();
            Rig* to = head.to.get();
            if (!transition || !to) {
                dropHead("a rig of the queued blend was destroyed");
                return;
            }
            if (Rig* from = head.from.get()) {
                transition->transform().setPositionAndRotation(from->transform().position(),
                                                               from->transform().rotation());
                from->disableCamera();
            }
            transition->enableCamera();
            head.elapsedTime = 0;
            _transition = &head;
            _busy = true;
        }

        CustomTransition& blend = *_transition;
        Rig* transition = blend.transition.get();
        Rig* to = blend.to.get();
        if (!transition || !to) {
            _busy = false;
            _transition = nullptr;
            if (transition) transition->disableCamera();
            dropHead("a rig of the running blend was destroyed");
            return;
        }
        // A destroyed source blends from where the transition rig is.
        Rig* from = blend.from.get();
        if (!from) {
            blend.from.reset(transition);
            from = transition;
        }

        blend.elapsedTime =
            engine::math::clamp01(blend.elapsedTime + engine::Time::deltaTime() / blend.duration);
        const float a = engine::Ease::evaluate(blend.ease, blend.elapsedTime);
        const float k = engine::math::clamp01(a);
        const engine::Transform& f = from->transform();
        const engine::Transform& t = to->transform();
        transition->transform().setPositionAndRotation(engine::math::lerp(f.position(), t.position(), k),
                                                       nlerp(f.rotation(), t.rotation(), k));
        if (from->camera() && to->camera() && transition->camera())
            transition->setFOV(engine::math::lerp(from->FOV(), to->FOV(), k));

        if (a >= 1.0f) {
            _busy = false;
            _transition = nullptr;
            transition->disableCamera();
            to->enableCamera();
            Callback cb = std::move(blend.onCompleteCallback);
            _customTransitionOperations.pop_front();
            if (cb) cb(to);
        }
    }

    // An instant switch that waited behind blends: the previous destination goes, `to` comes.
    void finishCut(CustomTransition& cut) {
        Rig* from = cut.from.get();
        Rig* to = cut.to.get();
        _customTransitionOperations.pop_front();
        if (from && from != to) from->disableCamera();
        if (to) to->enableCamera();
    }

    void dropHead(const char* why) {
        engine::Log::warningFormat("[CameraManager::LateUpdate] A camera switch was dropped: {0}.", why);
        _customTransitionOperations.pop_front();
        if (!_customTransitionOperations.empty()) return;  // the next switch takes over
        // Nothing is left to play: the current rig is the live one.
        if (Rig* transition = _transitionCamera.get()) transition->disableCamera();
        if (Rig* current = _currentCamera.get()) current->enableCamera();
    }

    // Normalised linear interpolation along the shorter arc.
    [[nodiscard]] static engine::Quaternion nlerp(engine::Quaternion a, const engine::Quaternion& b,
                                                  float t) {
        if (glm::dot(a, b) < 0) a = -a;
        return glm::normalize(a * (1.0f - t) + b * t);
    }

    engine::Ref<Rig> _transitionCamera;
    std::vector<engine::Ref<Rig>> _selectedCameras;
    engine::Ref<Rig> _currentCamera;
    std::map<TCameraType, engine::Ref<Rig>> _cachedDict;
    std::vector<engine::Ref<Rig>> _cameraStack;
    engine::Ref<engine::Transform> _PARENT;
    std::list<CustomTransition> _customTransitionOperations;  // first in, first out; the head runs
    bool _busy = false;
    CustomTransition* _transition = nullptr;  // the running blend: the head of the queue
};

}  // namespace Telvo
