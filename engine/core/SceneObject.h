#pragma once
// A node of a scene: name, tag, layer, active flag, a transform and an ordered list of components.
// A scene owns its root objects; a parent owns its children.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class Transform;
class Scene;

class SceneObject final : public Object {
public:
    // Use Scene::createObject / engine::createObject; objects are never made on their own.
    explicit SceneObject(std::string name);
    ~SceneObject() override;

    [[nodiscard]] Transform& transform() const noexcept { return *transform_; }
    [[nodiscard]] Scene* scene() const noexcept { return scene_; }

    [[nodiscard]] const std::string& tag() const noexcept { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compareTag(std::string_view tag) const noexcept { return tag_ == tag; }
    // Layer number 0..31.
    [[nodiscard]] int layer() const noexcept { return layer_; }
    void setLayer(int layer);

    [[nodiscard]] bool activeSelf() const noexcept { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
    void setActive(bool active);

    // Adds a component; on an active object of a running scene it is awoken and enabled at once,
    // and starts before its first update.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), hookMaskOf<T>());
        return ref;
    }
    // Replaces the transform by a subclass (a UI object's RectTransform), keeping the local
    // placement, the parent and the children. Refs to the old transform read empty afterwards.
    template <class T>
    T& replaceTransform() {
        static_assert(std::is_base_of_v<Transform, T>, "replaceTransform needs a Transform type");
        auto t = std::make_unique<T>();
        T& ref = *t;
        swapTransform(std::move(t), hookMaskOf<T>());
        return ref;
    }
    void swapTransform(std::unique_ptr<Transform> t, std::uint32_t hooks);

    // Adds a component made elsewhere (by the type registry). `hooks` is its HookBits mask.
    Component& addComponent(std::unique_ptr<Component> component, std::uint32_t hooks);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    // Depth first, parents first. Without includeInactive an inactive object and everything below
    // it are passed over; the search goes on with its siblings.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const SceneObject* c : children_)
            if (c && !c->isDestroyed())
                if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit([&](const SceneObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return true;
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parent()) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (T* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept {
        return components_;
    }
    [[nodiscard]] SceneObject* parent() const noexcept { return parent_; }
    [[nodiscard]] const std::vector<SceneObject*>& children() const noexcept { return children_; }
    [[nodiscard]] SceneObject* root() noexcept;

    // Depth-first walk over this object and its descendants, parents first; `fn` returns false
    // to stop the walk. Children added to an object after it was visited are not visited.
    void visit(const std::function<bool(const SceneObject&)>& fn) const;

    // Moves a root object (with its children) to the root of `scene`; entering a running scene
    // from one that is still being built activates it (awake, onEnable) in hierarchy order.
    void moveToScene(Scene& scene, int rootIndex = -1);

    // Persistent objects survive single-scene loads (they move to the runtime's persistent scene).
    void setPersistent();
    [[nodiscard]] bool isPersistent() const noexcept;
    // The hooks its components may override (a HookBits mask): a bit not set here is overridden by
    // none of them. Components taken away leave their bits.
    [[nodiscard]] std::uint32_t componentHooks() const noexcept { return componentHooks_; }

private:
    friend class Transform;
    friend class Scene;
    friend class Runtime;
    friend class Component;
    friend class CoreAccess;

    void attach(std::unique_ptr<Component> c, std::uint32_t hooks);
    bool visitImpl(const std::function<bool(const SceneObject&)>& fn) const;
    void updateActiveInHierarchy(bool parentActive);
    void setSceneRecursive(Scene* scene);

    Transform* transform_ = nullptr;  // also components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;  // owned: destroyed with this object
    Scene* scene_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    std::uint32_t componentHooks_ = 0;
    int rootSlot_ = -1;                 // its place among its scene's roots (a hint)  // union of its components' hooks (removed ones' stay in)
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // false until the object is placed in a scene
    bool destroying_ = false;         // its destruction has begun (hooks are running)
};

}  // namespace engine

namespace engine {

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
template <class T>
std::vector<T*> Component::getComponents() const {
    return owner_->getComponents<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return owner_->getComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return owner_->getComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent(bool includeInactive) const {
    return owner_->getComponentInParent<T>(includeInactive);
}

}  // namespace engine

#include "engine/core/Transform.h"
