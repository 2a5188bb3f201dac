/*
 * Exposes the saved list of building records to the type registry.
 */
#include "game/economy/BuildingData.h"

#include "engine/reflect/TypeRegistry.h"

void BuildingData::reflect(engine::TypeBuilder<BuildingData>& t) {
    t.field("buildingInfos", &BuildingData::buildingInfos);
}

ENGINE_TYPE(BuildingData, Telvo::BaseScriptableObject)
