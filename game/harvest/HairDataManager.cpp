/*
 * Compares the active tufts with the saved id list. initialize() either writes the first list or
 * destroys the tufts missing from it; SaveHairData() and RemoveHair() change the list and end in
 * save(), which only requests a commit from SaveCoordinator. Without hairData these three log an
 * error and return.
 */
#include "game/harvest/HairDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/harvest/HairCut.h"
#include "game/harvest/HairData.h"
#include "game/flow/SaveCoordinator.h"

#include <algorithm>
#include <vector>

bool HairDataManager::haveData(const char* method) const {
    if (hairData) return true;
    engine::Log::errorFormat("[HairDataManager::{0}] hairData is not set: assign the HairData asset", method);
    return false;
}

void HairDataManager::save() {
    if (Telvo::BaseDatabase::instance())
        SaveCoordinator::request();
    else
        engine::Log::error(
            "[HairDataManager::SaveHairData] there is no save-data store: the tuft list is not saved");
}

void HairDataManager::initialize() {
    if (!haveData("initialize")) return;
    HairData& data = *hairData;
    if (data.hairsLoadFirstTime) {
        // Cleared before SaveHairData() asks for the save, so the flag is already down when the
        // list goes out.
        data.hairsLoadFirstTime = false;
        SaveHairData();
        return;
    }
    // Tufts on closed pieces are inactive and keep their state.
    const std::vector<HairCut*> tufts = engine::Runtime::current().findObjectsOfType<HairCut>(false);
    for (HairCut* tuft : tufts) {
        inList = false;
        // An empty list is a valid one: it leaves inList false, so every active tuft is destroyed.
        if (!data.currentHairs.empty()) {
            const engine::InstanceId id = tuft->sceneObject().instanceId();
            inList =
                std::find(data.currentHairs.begin(), data.currentHairs.end(), id) != data.currentHairs.end();
        }
        if (!inList) engine::destroy(tuft->sceneObject());
        inList = false;
    }
}

void HairDataManager::SaveHairData() {
    if (!haveData("SaveHairData")) return;
    HairData& data = *hairData;
    // The rebuild drops the ids of tufts on inactive objects. Once such tufts are opened, the list
    // has to be rebuilt before the next initialize(), which would otherwise destroy them.
    data.currentHairs.clear();
    for (HairCut* tuft : engine::Runtime::current().findObjectsOfType<HairCut>(false))
        data.currentHairs.push_back(tuft->sceneObject().instanceId());
    save();
}

void HairDataManager::RemoveHair(std::int32_t id) {
    if (!haveData("RemoveHair")) return;
    auto& list = hairData->currentHairs;
    // An id that is not in the list changes nothing, but a save is still requested.
    if (auto it = std::find(list.begin(), list.end(), id); it != list.end()) list.erase(it);
    // The list goes out in the commit that carries the sale's coins, never after it.
    save();
}

void HairDataManager::reflect(engine::TypeBuilder<HairDataManager>& t) {
    t.field("hairData", &HairDataManager::hairData)
        .field("inList", &HairDataManager::inList);
}

ENGINE_TYPE(HairDataManager, engine::Component)
