#pragma once
// How references to assets are resolved by path while reading fields, and named while writing.
// The asset database of the running runtime installs these; without one, asset references
// read as empty and are written as null.

#include <functional>
#include <string>

namespace engine {

class Object;

struct AssetLinks {
    std::function<Object*(const std::string& path)> resolve;
    std::function<std::string(const Object* obj)> pathOf;  // empty when not an asset
};

// Installs links; returns the previous ones (to restore).
AssetLinks setAssetLinks(AssetLinks links);
const AssetLinks& assetLinks();

}  // namespace engine
