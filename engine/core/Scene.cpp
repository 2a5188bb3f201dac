/*
 * Keeps the ordered list of root objects that a scene owns. Objects enter through addRoot() and
 * leave through removeRoot(), which just empties the slot when the slot hint still holds. Reads
 * through roots() squeeze out empty slots first, so indexes count live roots.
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
    auto& roots = this->roots();
    if (index < 0 || index >= static_cast<int>(roots.size())) {
        obj->rootSlot_ = static_cast<int>(roots.size());
        roots.push_back(obj);
    } else {
        roots.insert(roots.begin() + index, obj);
        // The roots from the insertion point on have moved one place, so their slots are written
        // anew.
        for (size_t i = static_cast<size_t>(index); i < roots.size(); ++i) roots[i]->rootSlot_ = static_cast<int>(i);
    }
}

void Scene::removeRoot(SceneObject* obj) {
    // The slot an object was given is a hint: other edits of the list may have moved it.
    const int slot = obj->rootSlot_;
    obj->rootSlot_ = -1;
    if (slot >= 0 && static_cast<size_t>(slot) < roots_.size() && roots_[static_cast<size_t>(slot)] == obj) {
        roots_[static_cast<size_t>(slot)] = nullptr;
        ++holes_;
        return;
    }
    auto& roots = this->roots();
    auto it = std::find(roots.rbegin(), roots.rend(), obj);
    if (it != roots.rend()) roots.erase(std::next(it).base());
}

void Scene::closeHoles() const {
    // Compacts in place, as w never passes the read position. Roots [A, null, C] become [A, C],
    // and C's slot goes from 2 to 1.
    size_t w = 0;
    for (SceneObject* r : roots_)
        if (r) {
            r->rootSlot_ = static_cast<int>(w);
            roots_[w++] = r;
        }
    roots_.resize(w);
    holes_ = 0;
}

void Scene::clear() {
    Runtime* rt = Runtime::currentOrNull();
    // A copy, so that changes to the root list during destruction do not disturb the loop.
    auto copy = roots();
    for (SceneObject* r : copy) {
        if (rt && !r->isDestroyed()) rt->destroyNow(*r);
    }
}

}  // namespace engine
