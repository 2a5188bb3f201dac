/*
 * Registers the data asset base type, so the registry lookup finds it.
 */
#include "engine/assets/Asset.h"

#include "engine/reflect/TypeRegistry.h"

namespace engine {

Asset::Asset() = default;
Asset::~Asset() = default;

ENGINE_TYPE(Asset, Object)

}  // namespace engine
