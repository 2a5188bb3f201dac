/*
 * Works on private state of objects and scenes directly, or hands the task to the current runtime.
 * Hierarchies are built in two stages: linkWhileBuilding records a link on both objects but leaves
 * the child among the scene's roots, and dropLinkedRoots then removes such children in one pass.
 */
#include "engine/core/CoreAccess.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {

void CoreAccess::retire(std::unique_ptr<Object> obj) {
    if (Runtime* rt = Runtime::currentOrNull())
        rt->retire(std::move(obj));
    // Without a runtime nothing can be calling into it: release it now.
}

void CoreAccess::deferStableId(Scene& scene, Object& obj, InstanceId id) {
    if (scene.loaded_)
        obj.assignStableId(id);
    else
        scene.pendingIds_.emplace_back(obj.liveness(), id);
}

void CoreAccess::markAssetOwned(Scene& scene) { scene.assetOwned_ = true; }

void CoreAccess::destroyPrototype(SceneObject& obj) {
    if (obj.isDestroyed()) return;
    Runtime::current().destroyObjectNow(obj);
}

void CoreAccess::linkWhileBuilding(SceneObject& child, SceneObject& parent) {
    child.parent_ = &parent;
    parent.children_.push_back(&child);
    child.transform_->extras_ |= Transform::kLinked;
    parent.transform_->extras_ |= Transform::kLinked;
    if (parent.scene_ != child.scene_) child.setSceneRecursive(parent.scene_);
    Transform& t = child.transform();
    t.markDirty();
    t.onParentChanged(false);
}

void CoreAccess::dropLinkedRoots(Scene& scene) {
    auto& roots = scene.roots();
    roots.erase(std::remove_if(roots.begin(), roots.end(), [](SceneObject* o) { return o->parent_ != nullptr; }),
                roots.end());
}

}  // namespace engine
