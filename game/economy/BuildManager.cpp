/*
 * Carries progress records between the scene's building sites and the BuildingData asset. Loading
 * copies records into the sites by buildingID, and saving rebuilds the asset's list from the
 * sites, so the load has to come first: a save before it would put authored values over stored
 * progress.
 */
#include "game/economy/BuildManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/economy/BuildController.h"
#include "game/economy/BuildingData.h"

void BuildManager::start() { initialize(); }

void BuildManager::initialize() {
    // Both start() and the sites call this; a second load would put older saved records over
    // progress made since the first.
    if (loaded_) return;
    loaded_ = true;
    buildControllers.clear();
    for (BuildController* site : engine::findObjectsOfType<BuildController>(true))
        if (site->sceneObject().activeInHierarchy() && site->sceneObject().scene() == sceneObject().scene())
            buildControllers.emplace_back(site);
    LoadBuildingData();
}

void BuildManager::LoadBuildingData() {
    const BuildingData* saved = data.get();
    if (!saved) {
        engine::Log::warning("[BuildManager::LoadBuildingData] no BuildingData is assigned; the sites keep "
                             "their authored records and nothing is saved. Assign the data asset.");
        return;
    }
    for (const auto& ref : buildControllers) {
        BuildController* site = ref.get();
        if (!site) continue;
        for (const BuildingInfo& record : saved->buildingInfos)
            if (site->buildingInfo.buildingID == record.buildingID) site->buildingInfo = record;
    }
}

void BuildManager::SaveBuildingData() {
    // The list is rebuilt from the sites whose Ref still resolves, then replaces the asset's list
    // whole.
    tempInfo.clear();
    for (const auto& ref : buildControllers)
        if (const BuildController* site = ref.get()) tempInfo.push_back(site->buildingInfo);
    if (BuildingData* d = data.get()) d->buildingInfos = tempInfo;
}

void BuildManager::onDisable() {
    // A manager disabled before it has loaded must not replace the saved list.
    if (loaded_) SaveBuildingData();
}

void BuildManager::reflect(engine::TypeBuilder<BuildManager>& t) {
    t.field("buildControllers", &BuildManager::buildControllers)
        .field("data", &BuildManager::data)
        .field("tempInfo", &BuildManager::tempInfo);
}

ENGINE_TYPE(BuildManager, engine::Component)
