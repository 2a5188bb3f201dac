#include "engine/render/SharedAsset.h"

#include "engine/core/CoreAccess.h"

namespace engine {

SharedAsset::SharedAsset() = default;
SharedAsset::~SharedAsset() = default;

void SharedAsset::release(SharedAsset* asset) {
    // Someone may still be inside a call on it (a tween callback, a caller holding a reference
    // it got from a renderer); the runtime frees retired objects only between frames.
    CoreAccess::retire(std::unique_ptr<Object>(asset));
}

}  // namespace engine
