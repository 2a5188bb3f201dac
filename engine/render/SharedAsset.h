#pragma once
// Base of the render-side assets (meshes, materials, sprites, animator controllers). They are
// either loaded from files (kept by the asset database for the whole run) or made at run time
// (generated meshes, per-renderer material copies). Run-time ones are owned by the components
// that use them, through AssetHandle, and go when the last user lets go of them.

#include "engine/assets/Asset.h"

#include <memory>

namespace engine {

class SharedAsset : public Asset, public std::enable_shared_from_this<SharedAsset> {
public:
    SharedAsset();
    ~SharedAsset() override;

    // True for objects made at run time with makeShared (owned by their users, not by a file).
    [[nodiscard]] bool isRuntimeAsset() const noexcept { return runtime_; }

    // Changes whenever the content changes (drawing backends re-upload when it moves).
    [[nodiscard]] std::uint32_t version() const noexcept { return version_; }

    // A run-time asset of type T, shared by whoever holds it. Its memory is released at the end of
    // the frame in which the last holder lets go (never under a running engine call).
    template <class T, class... Args>
    static std::shared_ptr<T> makeShared(Args&&... args) {
        std::shared_ptr<T> p(new T(std::forward<Args>(args)...), &SharedAsset::release);
        p->runtime_ = true;
        return p;
    }

protected:
    void touch() noexcept { ++version_; }

private:
    static void release(SharedAsset* asset);
    std::uint32_t version_ = 1;
    bool runtime_ = false;
};

}  // namespace engine
