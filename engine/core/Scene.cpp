/*
 * Keeps a scene's ordered list of owned root objects. Objects enter through createObject or
 * addRoot, removeRoot unlists one without deleting it, and the destructor deletes those left.
 */
#include "engine/core/Scene.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, int buildIndex, std::string path)
    : buildIndex_(buildIndex), path_(std::move(path)) {
    setName(std::move(name));
}

Scene::~Scene() {
    for (SceneObject* r : roots_) delete r;
    roots_.clear();
}

SceneObject& Scene::createObject(std::string name) {
    auto* o = new SceneObject(std::move(name));
    o->scene_ = this;
    addRoot(o);
    o->activeInHierarchy_ = loaded_ && o->activeSelf_;
    return *o;
}

void Scene::addRoot(SceneObject* obj, int index) {
    // Out of range means last: with three roots, -1 and 3 both append.
    if (index < 0 || index >= static_cast<int>(roots_.size()))
        roots_.push_back(obj);
    else
        roots_.insert(roots_.begin() + index, obj);
}

void Scene::removeRoot(SceneObject* obj) {
    // From the back: the root that leaves is most often one made last (a clone on its way out).
    auto it = std::find(roots_.rbegin(), roots_.rend(), obj);
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

void Scene::clear() {
    Runtime* rt = Runtime::currentOrNull();
    // Destroying a root edits roots_, hence the copy. Without a runtime nothing is destroyed.
    auto copy = roots_;
    for (SceneObject* r : copy) {
        if (rt && !r->isDestroyed()) rt->destroyNow(*r);
    }
}

}  // namespace engine
