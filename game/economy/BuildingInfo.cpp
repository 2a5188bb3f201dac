/*
 * Describes one building record to the reflection system, registered as a struct because other
 * types hold it by value.
 */
#include "game/economy/BuildingInfo.h"

#include "engine/reflect/TypeRegistry.h"

void BuildingInfo::reflect(engine::TypeBuilder<BuildingInfo>& t) {
    t.field("buildingID", &BuildingInfo::buildingID)
        .field("buildingCost", &BuildingInfo::buildingCost)
        .field("buildingCurrentCost", &BuildingInfo::buildingCurrentCost)
        .field("buildingAplha", &BuildingInfo::buildingAplha);
}

ENGINE_STRUCT(BuildingInfo)
