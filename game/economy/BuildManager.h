#pragma once
// Keeps the progress of the level's building sites in the BuildingData asset: every site of the
// scene is managed, those on pieces that open later too; each takes its saved record (matched by
// buildingID) before it shows anything, and every change of a record is put back into the asset
// and committed (SAVE_BUILDING_DATA, or recordChanged), so the asset always holds the live records.

#include "engine/core/Ref.h"
#include "framework/core/BaseSingleton.h"
#include "framework/core/Event.h"
#include "game/economy/BuildingInfo.h"

#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Object;
}  // namespace engine

class BuildController;
class BuildingData;

class BuildManager : public Telvo::BaseSingleton<BuildManager> {
public:
    std::vector<engine::Ref<BuildController>> buildControllers;  // every site of the scene
    engine::Ref<BuildingData> data;
    std::vector<BuildingInfo> tempInfo;  // the list handed to `data` at each save

    // Collects every site of the scene (active or not) and loads their records, once; the sites
    // call it before they show anything, so it runs before any of them whatever order the
    // components start in.
    void initialize();
    // A site starting: it is managed (a site made after initialize is added) and holds its record.
    void registerSite(BuildController& site);
    // A site's record changed: the asset takes the live records and a commit is asked for.
    void recordChanged();
    // Gives each site the saved record with its buildingID (the last one when ids repeat).
    void LoadBuildingData();
    // Puts the current records of all sites into `data` (no file is written here).
    void SaveBuildingData();

    void start() override;
    void onEnable() override;
    void onDisable() override;

    [[nodiscard]] bool loaded() const noexcept { return loaded_; }

    static void reflect(engine::TypeBuilder<BuildManager>& t);

private:
    void onSaveBuildingData(engine::Object* sender, Telvo::Event<engine::Object*>& e);
    static void loadRecord(BuildController& site, const BuildingData& saved);

    bool loaded_ = false;
};
