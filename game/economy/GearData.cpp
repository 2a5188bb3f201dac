/*
 * Returns a gear to level 0 and takes its limits from the defaultGear asset, leaving the current
 * maximum in place when none is assigned.
 */
#include "game/economy/GearData.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

void GearData::reset() {
    gears.upgradeLevel = 0;
    if (const GearData* factory = defaultGear.get()) {
        gears.maxUpgradeLevel = factory->gears.maxUpgradeLevel;
        // For the other gear types increaseValue keeps its current value through a reset.
        if (gears.type == UpgradeUI::UpgradeType::carriage) gears.increaseValue = factory->gears.increaseValue;
    } else {
        engine::Log::warning("[GearData::reset] '" + name() +
                             "' has no defaultGear; the maximum level is kept. Assign its factory asset.");
    }
    BaseScriptableObject::reset();
}

void GearData::reflect(engine::TypeBuilder<GearData>& t) {
    t.field("gears", &GearData::gears).field("defaultGear", &GearData::defaultGear);
}

ENGINE_TYPE(GearData, Telvo::BaseScriptableObject)
