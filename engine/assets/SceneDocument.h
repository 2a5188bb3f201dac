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
#include <vector>

namespace engine {

class SceneDocument {
public:
    // Parses and checks the shape of a document; throws std::runtime_error naming `path`.
    SceneDocument(Value doc, std::string path);
    static SceneDocument fromFile(const std::string& assetPath);

    // Stage one: makes the objects and components in `into` (a scene that is not running) and
    // returns the roots in file order. Stage two (applyFields) sets the fields once every object
    // exists, so references can point anywhere in the file.
    std::vector<SceneObject*> createObjects(Scene& into, bool stableIds);
    // Stage one in slices, for loads spread over frames: each call makes up to `maxEntries` more
    // entries of the file and returns the share of entries made, 1 once every entry exists and
    // the parent links are set. Not to be mixed with createObjects on one document.
    float createObjectsStep(Scene& into, bool stableIds, size_t maxEntries);
    void applyFields();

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
    void linkParents();

    Value doc_;
    std::string path_;
    std::map<std::int64_t, Object*> ids_;
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<SceneDocument>> nested_;  // template instances
    std::string idSalt_;
    std::vector<SceneObject*> stepRoots_;  // createObjectsStep's roots so far
    size_t stepNext_ = 0;                  // its next entry
};

// The stable instance identifier of the object `localId` of the file `path` (positive, 31 bits).
std::int32_t stableIdFor(const std::string& salt, std::int64_t localId);

}  // namespace engine
