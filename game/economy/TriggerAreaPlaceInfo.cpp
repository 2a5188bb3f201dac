/*
 * Registers the component and its single field, the side a trigger area stands on.
 */
#include "game/economy/TriggerAreaPlaceInfo.h"

#include "engine/reflect/TypeRegistry.h"

void TriggerAreaPlaceInfo::reflect(engine::TypeBuilder<TriggerAreaPlaceInfo>& t) {
    t.field("place", &TriggerAreaPlaceInfo::place);
}

ENGINE_TYPE(TriggerAreaPlaceInfo, engine::Component)
