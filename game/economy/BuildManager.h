#pragma once
// Keeps the progress of the scene's building sites in the BuildingData asset: at start-up each
// site takes its saved record (matched by buildingID), and every change is put back into the
// asset, which the store writes whenever it saves.

#include "engine/core/Ref.h"
#include "framework/core/BaseSingleton.h"
#include "game/economy/BuildingInfo.h"

#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

class BuildController;
class BuildingData;

class BuildManager : public Telvo::BaseSingleton<BuildManager> {
public:
    std::vector<engine::Ref<BuildController>> buildControllers;  // every site of the scene
    engine::Ref<BuildingData> data;
    std::vector<BuildingInfo> tempInfo;  // the list handed to `data` at each save

    // Collects the sites and loads their records, once; the sites call it before they show
    // anything, so it runs before any of them whatever order the components start in.
    void initialize();
    // Gives each site the saved record with its buildingID (the last one when ids repeat).
    void LoadBuildingData();
    // Puts the current records of all sites into `data` (no file is written here).
    void SaveBuildingData();

    void start() override;
    void onDisable() override;

    [[nodiscard]] bool loaded() const noexcept { return loaded_; }

    static void reflect(engine::TypeBuilder<BuildManager>& t);

private:
    bool loaded_ = false;
};
