#include "engine/render/SharedAsset.h"

#include "engine/core/Runtime.h"

namespace engine {

SharedAsset::SharedAsset() = default;
SharedAsset::~SharedAsset() = default;

void SharedAsset::release(SharedAsset* asset) {
    // Someone may still be inside a call on it (a tween callback, a caller holding a reference
    // it got from a renderer); the runtime frees retired objects only between frames.
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->retire(std::unique_ptr<Object>(asset));
        return;
    }
    delete asset;
}

}  // namespace engine
