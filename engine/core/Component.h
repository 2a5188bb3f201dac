#pragma once
// Base of everything attached to a scene object. The runtime calls the hooks below; nothing
// else should. A component is "active and enabled" when it is enabled and its scene object is
// active in the hierarchy; only then does it receive update, physics and routine calls.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// Which hooks a component type overrides; lets the runtime skip empty per-frame calls.
enum HookBits : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookTriggerEnter = 1u << 3,
    kHookTriggerStay = 1u << 4,
    kHookTriggerExit = 1u << 5,
    kHookCollisionEnter = 1u << 6,
    kHookCollisionStay = 1u << 7,
    kHookCollisionExit = 1u << 8,
    kHookAll = 0xffffffffu,
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    [[nodiscard]] SceneObject& sceneObject() const noexcept { return *owner_; }
    [[nodiscard]] Transform& transform() const noexcept;
    [[nodiscard]] const std::string& tag() const;
    [[nodiscard]] bool compareTag(std::string_view tag) const;

    [[nodiscard]] bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const noexcept;
    [[nodiscard]] bool hasAwoken() const noexcept { return awoken_; }
    [[nodiscard]] bool hasStarted() const noexcept { return started_; }
    // The HookBits of the hooks this component's type overrides.
    [[nodiscard]] std::uint32_t hooks() const noexcept { return hooks_; }

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const;

    // Routines: coroutines owned by this component. They stop with stopRoutine / stopAllRoutines,
    // when the scene object is deactivated, and when the component is destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Lifecycle hooks (called by the runtime only).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}
    virtual void onApplicationFocus(bool /*hasFocus*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionStay(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}

    // Whether this type is kept enabled-able (Transform is not).
    [[nodiscard]] virtual bool canBeDisabled() const { return true; }

protected:
    [[nodiscard]] SceneObject* ownerOrNull() const noexcept { return owner_; }

private:
    friend class SceneObject;
    friend class Runtime;
    friend class RoutineScheduler;

    SceneObject* owner_ = nullptr;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;  // started by this component
    std::uint32_t hooks_ = kHookAll;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable has run without a matching onDisable
    bool startQueued_ = false;
    bool destroying_ = false;  // its onDestroy has begun
    int listSlots_[3] = {-1, -1, -1};  // positions in the runtime's update, fixedUpdate, lateUpdate lists
};

// The hook bits of T: a hook counts as overridden unless T inherits Component's own version.
template <class T>
constexpr std::uint32_t hookMaskOf() {
    std::uint32_t m = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::update), void (Component::*)()>; })
        m |= kHookUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>; })
        m |= kHookFixedUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>; })
        m |= kHookLateUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>; })
        m |= kHookTriggerEnter;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>; })
        m |= kHookTriggerStay;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)>; })
        m |= kHookTriggerExit;
    using CollisionHook = void (Component::*)(const Collision&);
    if constexpr (!requires { requires std::is_same_v<decltype(&T::onCollisionEnter), CollisionHook>; })
        m |= kHookCollisionEnter;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::onCollisionStay), CollisionHook>; })
        m |= kHookCollisionStay;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::onCollisionExit), CollisionHook>; })
        m |= kHookCollisionExit;
    return m;
}

}  // namespace engine

#include "engine/core/SceneObject.h"
