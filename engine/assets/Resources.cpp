/*
 * Forwards each call to the asset database of the current runtime, so results belong to that
 * runtime and must not be used after it ends.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/AssetDatabase.h"

namespace engine {

Object* Resources::load(std::string_view path) { return AssetDatabase::current().load(path); }
SceneObject* Resources::loadTemplate(std::string_view path) {
    return AssetDatabase::current().loadTemplate(path);
}
void Resources::adopt(std::unique_ptr<Asset> asset, std::string_view path) {
    AssetDatabase::current().adopt(std::move(asset), path);
}

}  // namespace engine
