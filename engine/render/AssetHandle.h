#pragma once
// A component's reference to a render asset: a weak Ref for assets that live in the asset
// database, plus shared ownership for run-time assets, so a generated mesh or a material copy
// lives exactly as long as some component uses it.

#include "engine/core/Ref.h"
#include "engine/render/SharedAsset.h"

#include <memory>
#include <type_traits>

namespace engine {

template <class T>
class AssetHandle {
    static_assert(std::is_base_of_v<SharedAsset, T>);

public:
    AssetHandle() = default;
    AssetHandle(T* asset) { reset(asset); }
    AssetHandle(const std::shared_ptr<T>& asset) { reset(asset.get()); }

    void reset(T* asset = nullptr) {
        keep_.reset();
        if (asset && asset->isRuntimeAsset()) {
            keep_ = std::static_pointer_cast<T>(asset->weak_from_this().lock());
            // A run-time asset whose last holder is already gone is on its way out.
            if (!keep_) asset = nullptr;
        }
        ref_.reset(asset);
    }

    [[nodiscard]] T* get() const noexcept { return ref_.get(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    friend bool operator==(const AssetHandle& a, const AssetHandle& b) noexcept { return a.get() == b.get(); }

private:
    Ref<T> ref_;
    std::shared_ptr<T> keep_;
};

}  // namespace engine
