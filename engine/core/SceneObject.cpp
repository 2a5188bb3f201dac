/*
 * Implements a scene node that owns its components and children, and whose activity follows from
 * its own flag, its parent's state and whether its scene is loaded. Changes of activity or scene
 * spread over the subtree with explicit stacks. Flags are settled before the runtime is told,
 * because hooks may change or destroy objects; walks that call out hold liveness cells, whose
 * target is null once the object is gone. The transform stays in components_[0], where
 * swapTransform() expects it.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Runtime.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

SceneObject::SceneObject(std::string name) {
    setName(std::move(name));
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    // No hooks and no kNotifies for the plain Transform, so changedFurther() skips the virtual
    // onTransformChanged() for it.
    t->hooks_ = 0;
    t->extras_ &= static_cast<std::uint8_t>(~Transform::kNotifies);
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Without recursion: a chain of thousands of objects must not exhaust the stack.
    std::vector<SceneObject*> doomed = std::move(children_);
    children_.clear();
    while (!doomed.empty()) {
        SceneObject* c = doomed.back();
        doomed.pop_back();
        // Its children are taken over before the delete, so the nested destructor finds an empty
        // list and goes no deeper.
        doomed.insert(doomed.end(), c->children_.begin(), c->children_.end());
        c->children_.clear();
        delete c;
    }
}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("[SceneObject::setLayer] layer must be 0..31");
    layer_ = layer;
}

SceneObject* SceneObject::root() noexcept {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active || isDestroyed()) return;
    activeSelf_ = active;
    // A root has no parent to ask; a loaded scene stands in for an active one.
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded());
    updateActiveInHierarchy(parentActive);
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
    // Flags of the whole subtree first, so that hooks see their children in their new state;
    // then the hooks, parents first.
    // (Depth first, parents first, without recursion.)
    std::vector<SceneObject*> changed;
    std::vector<std::pair<SceneObject*, bool>> stack{{this, parentActive}};
    while (!stack.empty()) {
        auto [o, pa] = stack.back();
        stack.pop_back();
        const bool now = pa && o->activeSelf_;
        // An unchanged flag ends the descent, since nothing below can change either. When a parent
        // is switched off, a child that was itself switched off is already inactive, and its
        // subtree is left alone.
        if (now == o->activeInHierarchy_ || o->isDestroyed()) continue;
        o->activeInHierarchy_ = now;
        changed.push_back(o);
        // Pushed last to first, so that the first child is popped first.
        for (size_t i = o->children_.size(); i-- > 0;) stack.emplace_back(o->children_[i], now);
    }
    Runtime* rt = Runtime::currentOrNull();
    if (!rt || changed.empty()) return;
    std::vector<std::pair<std::shared_ptr<detail::Liveness>, bool>> cells;
    cells.reserve(changed.size());
    // A hook may destroy objects later in the list or switch them again; the cell and the
    // remembered flag let the loop below skip those.
    for (SceneObject* o : changed) cells.emplace_back(o->liveness(), o->activeInHierarchy_);
    for (auto& [cell, now] : cells) {
        auto* o = static_cast<SceneObject*>(cell->target);
        if (!o || o->activeInHierarchy_ != now || !o->scene_ || !o->scene_->isLoaded()) continue;
        rt->activationChanged(*o, now);
    }
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component, std::uint32_t hooks) {
    Component& ref = *component;
    attach(std::move(component), hooks);
    return ref;
}

void SceneObject::attach(std::unique_ptr<Component> c, std::uint32_t hooks) {
    if (isDestroyed()) throw std::logic_error("[SceneObject::addComponent] the object has been destroyed");
    if (destroying_)
        throw std::logic_error(
            "[SceneObject::addComponent] the object is being destroyed; add the component to another object");
    if (dynamic_cast<Transform*>(c.get()))
        throw std::logic_error("[SceneObject::addComponent] an object has exactly one Transform");
    c->owner_ = this;
    c->hooks_ = hooks;
    componentHooks_ |= hooks;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (Runtime* rt = Runtime::currentOrNull(); rt && activeInHierarchy_ && scene_ && scene_->isLoaded())
        rt->componentAttached(ref);
}

void SceneObject::swapTransform(std::unique_ptr<Transform> t, std::uint32_t hooks) {
    if (isDestroyed())
        throw std::logic_error("[SceneObject::replaceTransform] the object has been destroyed");
    // The old transform must live until its values are copied. It is then marked destroyed and
    // handed to the runtime, or freed on return when there is none.
    Transform* old = transform_;
    t->owner_ = this;
    t->hooks_ = hooks;
    componentHooks_ |= hooks;
    t->copyLocalFrom(*old);
    std::unique_ptr<Component> oldOwned = std::move(components_[0]);
    transform_ = t.get();
    components_[0] = std::move(t);
    oldOwned->markDestroyed();
    Runtime* rt = Runtime::currentOrNull();
    if (rt) rt->retire(std::move(oldOwned));
    if (rt && activeInHierarchy_ && scene_ && scene_->isLoaded()) rt->componentAttached(*transform_);
    transform_->markDirty();
    transform_->onTransformChanged();  // lets a subclass set itself up from the copied values
}

bool SceneObject::visitImpl(const std::function<bool(const SceneObject&)>& fn) const {
    std::vector<std::shared_ptr<detail::Liveness>> stack{liveness()};
    while (!stack.empty()) {
        auto cell = std::move(stack.back());
        stack.pop_back();
        auto* o = static_cast<const SceneObject*>(cell->target);
        if (!o) continue;
        if (!fn(*o)) return false;
        // fn may have destroyed the object, and then its children must not be read.
        if (!cell->target) continue;
        for (size_t i = o->children_.size(); i-- > 0;)
            if (!o->children_[i]->isDestroyed()) stack.push_back(o->children_[i]->liveness());
    }
    return true;
}

void SceneObject::visit(const std::function<bool(const SceneObject&)>& fn) const { visitImpl(fn); }

void SceneObject::setSceneRecursive(Scene* scene) {
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = scene;
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
}

void SceneObject::setPersistent() {
    // Only roots stand in a scene's list, so the whole tree this object belongs to moves.
    SceneObject* r = root();
    Runtime* rt = Runtime::currentOrNull();
    if (!rt || r->isDestroyed()) return;
    Scene& p = rt->persistentScene();
    if (r->scene_ == &p) return;
    if (r->scene_) r->scene_->removeRoot(r);
    p.addRoot(r);
    r->setSceneRecursive(&p);
}

void SceneObject::moveToScene(Scene& scene, int rootIndex) {
    if (isDestroyed()) return;
    // Detaching makes it a root of its present scene with its world placement kept, so the removal
    // below finds it among the roots. A move within the same scene ends here.
    if (parent_) transform().setParent(nullptr, true);
    if (scene_ == &scene) return;
    if (scene_) scene_->removeRoot(this);
    scene.addRoot(this, rootIndex);
    setSceneRecursive(&scene);
    // Comes last, so that hooks run with the new scene already set on the whole subtree.
    updateActiveInHierarchy(scene.isLoaded());
}

bool SceneObject::isPersistent() const noexcept { return scene_ && scene_->isPersistent(); }

}  // namespace engine
