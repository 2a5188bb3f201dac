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
    t->hooks_ = 0;
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    for (SceneObject* c : children_) delete c;
    children_.clear();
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
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded());
    updateActiveInHierarchy(parentActive);
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
    // Flags of the whole subtree first, so that hooks see their children in their new state;
    // then the hooks, parents first.
    std::vector<SceneObject*> changed;
    std::function<void(SceneObject&, bool)> mark = [&](SceneObject& o, bool pa) {
        const bool now = pa && o.activeSelf_;
        if (now == o.activeInHierarchy_ || o.isDestroyed()) return;
        o.activeInHierarchy_ = now;
        changed.push_back(&o);
        for (SceneObject* c : o.children_) mark(*c, now);
    };
    mark(*this, parentActive);
    Runtime* rt = Runtime::currentOrNull();
    if (!rt || changed.empty()) return;
    std::vector<std::pair<std::shared_ptr<detail::Liveness>, bool>> cells;
    cells.reserve(changed.size());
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
    if (dynamic_cast<Transform*>(c.get()))
        throw std::logic_error("[SceneObject::addComponent] an object has exactly one Transform");
    c->owner_ = this;
    c->hooks_ = hooks;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (Runtime* rt = Runtime::currentOrNull(); rt && activeInHierarchy_ && scene_ && scene_->isLoaded())
        rt->componentAttached(ref);
}

void SceneObject::swapTransform(std::unique_ptr<Transform> t, std::uint32_t hooks) {
    if (isDestroyed())
        throw std::logic_error("[SceneObject::replaceTransform] the object has been destroyed");
    Transform* old = transform_;
    t->owner_ = this;
    t->hooks_ = hooks;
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
    if (!fn(*this)) return false;
    std::vector<std::shared_ptr<detail::Liveness>> kids;
    kids.reserve(children_.size());
    for (SceneObject* c : children_) kids.push_back(c->liveness());
    for (auto& k : kids) {
        auto* c = static_cast<SceneObject*>(k->target);
        if (c && !c->visitImpl(fn)) return false;
    }
    return true;
}

void SceneObject::visit(const std::function<bool(const SceneObject&)>& fn) const { visitImpl(fn); }

void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (SceneObject* c : children_) c->setSceneRecursive(scene);
}

void SceneObject::setPersistent() {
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
    if (parent_) transform().setParent(nullptr, true);
    if (scene_ == &scene) return;
    if (scene_) scene_->removeRoot(this);
    scene.addRoot(this, rootIndex);
    setSceneRecursive(&scene);
    updateActiveInHierarchy(scene.isLoaded());
}

bool SceneObject::isPersistent() const noexcept { return scene_ && scene_->isPersistent(); }

}  // namespace engine
