#pragma once
// Base of data assets: objects authored as files under assets/data/ (or made in code), held for
// the whole run and shared by reference. The asset database calls awake and onEnable when it
// loads one and onDisable when the runtime ends (or the asset is destroyed).

#include "engine/core/Object.h"

#include <string>

namespace engine {

class Asset : public Object {
public:
    Asset();
    ~Asset() override;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // The path under the assets folder it was loaded from ("data/DataSO.json"), empty when made in code.
    [[nodiscard]] const std::string& assetPath() const noexcept { return assetPath_; }

private:
    friend class AssetDatabase;
    std::string assetPath_;
    bool enabled_ = false;
};

}  // namespace engine
