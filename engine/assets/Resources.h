#pragma once
// Loading of assets by path under the assets folder ("data/HairData.json", "templates/Tuft.json").
// Data assets are loaded once and kept for the whole run; templates are loaded once and kept as
// inactive prototypes outside every scene (instantiate clones them).

#include "engine/assets/Asset.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    // The asset or template root at `path` (with or without ".json"), or nullptr when there is
    // none. A malformed file throws std::runtime_error naming the file, object and field.
    static Object* load(std::string_view path);
    template <class T>
    static T* load(std::string_view path) {
        return dynamic_cast<T*>(load(path));
    }
    // A template's root object (kept inactive, in no scene).
    static SceneObject* loadTemplate(std::string_view path);
    // An asset made in code, owned and kept by the database like a loaded one; `path` may be empty.
    template <class T>
    static T& create(std::string_view path = {}) {
        auto p = std::make_unique<T>();
        T& ref = *p;
        adopt(std::move(p), path);
        return ref;
    }
    static void adopt(std::unique_ptr<Asset> asset, std::string_view path);
};

}  // namespace engine
