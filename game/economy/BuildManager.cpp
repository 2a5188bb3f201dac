/*
 * Moves building records between the data asset and the live sites. Loading happens once,
 * triggered by this component's start or by the first site to register, whichever comes first.
 * From then on the sites hold the current values, and each save rebuilds the asset's whole list
 * from them. A commit is requested separately, after the asset has been filled.
 */
#include "game/economy/BuildManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/TelvoExtensions.h"
#include "game/economy/BuildController.h"
#include "game/economy/BuildingData.h"
#include "game/flow/Events.h"
#include "game/flow/LoadedValues.h"
#include "game/flow/SaveCoordinator.h"

#include <algorithm>

void BuildManager::start() { initialize(); }

void BuildManager::onEnable() {
    Telvo::TelvoExtensions::addListener(*this, Events::SAVE_BUILDING_DATA, &BuildManager::onSaveBuildingData);
}

void BuildManager::onDisable() {
    Telvo::TelvoExtensions::removeListener(*this, Events::SAVE_BUILDING_DATA, &BuildManager::onSaveBuildingData);
    // Before loading, the site list may still be empty, and saving it would replace the stored
    // records with nothing.
    if (loaded_) SaveBuildingData();
}

void BuildManager::initialize() {
    if (loaded_) return;
    // Set before the work begins, so later calls from start or registering sites return at once
    // and cannot load over newer progress.
    loaded_ = true;
    buildControllers.clear();
    // Every site of the level, those on pieces still closed (inactive) too: they open later.
    for (BuildController* site : engine::findObjectsOfType<BuildController>(true))
        if (site->sceneObject().scene() == sceneObject().scene()) buildControllers.emplace_back(site);
    LoadBuildingData();
}

void BuildManager::registerSite(BuildController& site) {
    initialize();
    // A site already listed had its record loaded by initialize; only a newly added one needs
    // loading below.
    for (const auto& ref : buildControllers)
        if (ref.get() == &site) return;
    buildControllers.emplace_back(&site);
    if (const BuildingData* saved = data.get()) loadRecord(site, *saved);
}

void BuildManager::loadRecord(BuildController& site, const BuildingData& saved) {
    bool found = false;
    for (const BuildingInfo& record : saved.buildingInfos)
        if (site.buildingInfo.buildingID == record.buildingID) {
            site.buildingInfo = record;
            found = true;
        }
    // A site without a saved record keeps its authored values, unclamped.
    if (!found) return;
    // The saved record is checked where it comes in: a need below zero or beyond the whole, or a
    // progress outside 0..1, would open the site at start or never let it finish.
    const std::string file = LoadedValues::fileOf(saved);
    BuildingInfo& r = site.buildingInfo;
    const std::string at = "buildingInfos[" + std::to_string(r.buildingID) + "].";
    // The total is clamped first because it is the upper limit for what is still needed: a record
    // of 10 in all and 14 left becomes 10 left.
    r.buildingCost = LoadedValues::clamp(r.buildingCost, 0, LoadedValues::kMaxCount, file, at + "buildingCost");
    r.buildingCurrentCost = LoadedValues::clamp(r.buildingCurrentCost, 0, r.buildingCost, file, at + "buildingCurrentCost");
    r.buildingAplha = LoadedValues::clamp(r.buildingAplha, 0.0f, 1.0f, file, at + "buildingAplha");
}

void BuildManager::LoadBuildingData() {
    const BuildingData* saved = data.get();
    if (!saved) {
        engine::Log::warning("[BuildManager::LoadBuildingData] no BuildingData is assigned; the sites keep "
                             "their authored records and nothing is saved. Assign the data asset.");
        return;
    }
    for (const auto& ref : buildControllers)
        if (BuildController* site = ref.get()) loadRecord(*site, *saved);
}

void BuildManager::SaveBuildingData() {
    // The list is built in full before it is assigned; with no data asset, only tempInfo changes.
    tempInfo.clear();
    for (const auto& ref : buildControllers)
        if (const BuildController* site = ref.get()) tempInfo.push_back(site->buildingInfo);
    if (BuildingData* d = data.get()) d->buildingInfos = tempInfo;
}

void BuildManager::recordChanged() {
    // The asset must hold the live records before the commit is requested.
    SaveBuildingData();
    SaveCoordinator::request();
}

// Which site sent the event does not matter, since every save gathers all the live sites.
void BuildManager::onSaveBuildingData(engine::Object*, Telvo::Event<engine::Object*>&) { recordChanged(); }

void BuildManager::reflect(engine::TypeBuilder<BuildManager>& t) {
    t.field("buildControllers", &BuildManager::buildControllers)
        .field("data", &BuildManager::data)
        .field("tempInfo", &BuildManager::tempInfo);
}

ENGINE_TYPE(BuildManager, engine::Component)
