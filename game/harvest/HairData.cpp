/*
 * Resets the saved tuft list; the raised flag makes HairDataManager::initialize record a new list,
 * where an empty list alone would make it destroy the tufts.
 */
#include "game/harvest/HairData.h"

#include "engine/reflect/TypeRegistry.h"

void HairData::reset() {
    currentHairs.clear();
    hairsLoadFirstTime = true;
    Telvo::BaseScriptableObject::reset();
}

void HairData::reflect(engine::TypeBuilder<HairData>& t) {
    t.field("currentHairs", &HairData::currentHairs)
        .field("hairsLoadFirstTime", &HairData::hairsLoadFirstTime);
}

ENGINE_TYPE(HairData, Telvo::BaseScriptableObject)
