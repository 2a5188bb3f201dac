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
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_ || isDestroyed()) return;
    activeInHierarchy_ = now;
    if (Runtime* rt = Runtime::currentOrNull(); rt && scene_ && scene_->isLoaded()) rt->activationChanged(*this, now);
    if (isDestroyed()) return;
    std::vector<std::shared_ptr<detail::Liveness>> kids;
    kids.reserve(children_.size());
    for (SceneObject* c : children_) kids.push_back(c->liveness());
    for (auto& k : kids) {
        auto* c = static_cast<SceneObject*>(k->target);
        if (c && c->parent_ == this) c->updateActiveInHierarchy(activeInHierarchy_);
    }
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component, std::uint32_t hooks) {
    Component& ref = *component;
    attach(std::move(component), hooks);
    return ref;
}

void SceneObject::attach(std::unique_ptr<Component> c, std::uint32_t hooks) {
    if (isDestroyed()) throw std::logic_error("[SceneObject::addComponent] the object has been destroyed");
    if (dynamic_cast<Transform*>(c.get())) throw std::logic_error("[SceneObject::addComponent] an object has exactly one Transform");
    c->owner_ = this;
    c->hooks_ = hooks;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (Runtime* rt = Runtime::currentOrNull(); rt && activeInHierarchy_ && scene_ && scene_->isLoaded())
        rt->componentAttached(ref);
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

bool SceneObject::isPersistent() const noexcept { return scene_ && scene_->isPersistent(); }

}  // namespace engine
