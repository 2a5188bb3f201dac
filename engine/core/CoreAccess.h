#pragma once
// Internal entry points of the core for the engine's own subsystems (asset loading, shared
// render assets). Game and framework code has no use for them: everything here skips a check
// that the public operations make, because the caller has made it already.

#include "engine/core/Object.h"

#include <memory>

namespace engine {

class Scene;
class SceneObject;

class CoreAccess {
public:
    // Releases `obj` at the runtime's next safe point (no hook on the stack).
    static void retire(std::unique_ptr<Object> obj);
    // `obj`, built into `scene`, takes the authored identifier `id` when the scene is activated
    // (at once when it runs already): copies of the same scene that the load replaces are gone by then.
    static void deferStableId(Scene& scene, Object& obj, InstanceId id);
    // Marks the asset database's scene of prototypes: its objects cannot be destroyed by users.
    static void markAssetOwned(Scene& scene);
    // Destroys a prototype (or a clone still being built among the prototypes).
    static void destroyPrototype(SceneObject& obj);
    // Makes the root object `child` a child of `parent` in a scene that is being built, keeping its
    // local placement. The caller has checked that the links form no cycle. Call
    // dropLinkedRoots(scene) once every link is made: the children leave the scene's roots.
    static void linkWhileBuilding(SceneObject& child, SceneObject& parent);
    static void dropLinkedRoots(Scene& scene);
};

}  // namespace engine
