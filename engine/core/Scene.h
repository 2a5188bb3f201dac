#pragma once
// A loaded scene: an ordered list of root scene objects. Scenes are made by the runtime (loads,
// createScene); the persistent scene holds the objects that survive single-scene loads.

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;
class Runtime;

class Scene final : public Object {
public:
    Scene(std::string name, int buildIndex, std::string path);
    ~Scene() override;

    [[nodiscard]] int buildIndex() const noexcept { return buildIndex_; }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] bool isLoaded() const noexcept { return loaded_; }
    [[nodiscard]] bool isPersistent() const noexcept { return persistent_; }
    [[nodiscard]] const std::vector<SceneObject*>& rootObjects() const { return roots(); }
    [[nodiscard]] int rootCount() const { return static_cast<int>(roots().size()); }

    // Creates a root object in this scene. In a running scene it is active at once; while the
    // scene is being built, its components wait for the scene's activation.
    SceneObject& createObject(std::string name);

    // Destroys every root object at once (and so every object of the scene).
    void clear();

private:
    friend class Runtime;
    friend class SceneObject;
    friend class Transform;
    friend class CoreAccess;

    void addRoot(SceneObject* obj, int index = -1);
    void removeRoot(SceneObject* obj);
    // The roots in order. Removing one leaves a hole (constant time however many roots there
    // are); the next read closes every hole at once.
    std::vector<SceneObject*>& roots() const {
        if (holes_) closeHoles();
        return roots_;
    }
    void closeHoles() const;

    int buildIndex_;
    std::string path_;
    mutable std::vector<SceneObject*> roots_;  // owned; nullptr where one was removed
    mutable size_t holes_ = 0;
    bool loaded_ = false;              // activated: objects get lifecycle calls
    bool persistent_ = false;
    bool assetOwned_ = false;  // the asset database's prototypes: never run, never destroyed by users
    // Authored identifiers taken when the scene is activated (objects built while it loads).
    std::vector<std::pair<std::shared_ptr<detail::Liveness>, InstanceId>> pendingIds_;
};

}  // namespace engine
