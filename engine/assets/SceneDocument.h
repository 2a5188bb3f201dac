#pragma once
// Scene and template files: reading them into objects, and writing objects back into the same
// form (which is also how instantiate clones). Errors name the file, the object and the field.

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneDocument {
public:
    // Parses and checks the shape of a document; throws std::runtime_error naming `path`.
    SceneDocument(Value doc, std::string path);
    static SceneDocument fromFile(const std::string& assetPath);
    // A document written by write() for a clone made in this run: references by run-time
    // identity ({"instanceID": n}) resolve, which content files may not use.
    static SceneDocument forClone(Value doc, std::string label);

    // Deepest parent chain a file may hold; no level comes near it.
    static constexpr int kMaxDepth = 1000;

    // Stage one: makes the objects and components in `into` (a scene that is not running) and
    // returns the roots in file order. Stage two (applyFields) sets the fields once every object
    // exists, so references can point anywhere in the file.
    // With `stableIds` the objects take their authored identifiers when `into` is activated.
    std::vector<SceneObject*> createObjects(Scene& into, bool stableIds);
    // Stage one in slices, for loads spread over frames: each call makes up to `maxEntries` more
    // entries of the file and returns the share of entries made, 1 once every entry exists and
    // the parent links are set. Not to be mixed with createObjects on one document.
    float createObjectsStep(Scene& into, bool stableIds, size_t maxEntries);
    void applyFields();
    // Every root object made so far, templates' included (to undo a build that failed).
    [[nodiscard]] std::vector<SceneObject*> createdRoots() const;

    [[nodiscard]] const std::string& path() const { return path_; }

    // The document of `root` and its descendants (local ids numbered in walk order).
    static Value write(const SceneObject& root);

private:
    struct Pending {
        Component* component;
        const Value* fields;
        std::string objectName;
        std::int64_t objectId;
        std::int64_t componentId;
        std::string typeName;
    };
    void createEntry(const Value& entry, Scene& into, bool stableIds, std::vector<SceneObject*>& roots,
                     std::map<std::int64_t, SceneObject*>& parentsPending);
    [[noreturn]] void fail(const std::string& where, const std::string& what) const;
    void linkParents(Scene& into);
    // What one load shares among its documents: the parsed templates (each file is read and
    // parsed once however many instances the load makes) and the assets their references named,
    // by the path as written.
    struct LoadCache {
        std::map<std::string, std::shared_ptr<const Value>, std::less<>> templates;
        std::unordered_map<std::string, Object*> assets;
    };
    SceneDocument(std::shared_ptr<const Value> doc, std::string path);
    static std::shared_ptr<const Value> readDocument(const std::string& norm);

    std::shared_ptr<const Value> doc_;
    std::shared_ptr<LoadCache> cache_;
    std::string path_;
    std::map<std::int64_t, Object*> ids_;
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<SceneDocument>> nested_;  // template instances
    std::vector<SceneObject*> created_;                   // objects made by this document's entries
    std::string idSalt_;
    bool clone_ = false;
    std::vector<SceneObject*> stepRoots_;  // createObjectsStep's roots so far
    size_t stepNext_ = 0;                  // its next entry
};

// The stable instance identifier of the object `localId` of the file `path` (positive, 31 bits).
std::int32_t stableIdFor(const std::string& salt, std::int64_t localId);

}  // namespace engine
