/*
 * Lists the price row's fields for reflection and names its gear kinds. The row is registered as a
 * struct, not as a component.
 */
#include "game/ui/UpgradeUI.h"

#include "engine/reflect/TypeRegistry.h"

void UpgradeUI::reflect(engine::TypeBuilder<UpgradeUI>& t) {
    t.field("upgradeType", &UpgradeUI::upgradeType)
        .field("upgradeCost", &UpgradeUI::upgradeCost)
        .field("costIncreaseValues", &UpgradeUI::costIncreaseValues)
        .field("maxUpgrade", &UpgradeUI::maxUpgrade)
        .field("currentLevel", &UpgradeUI::currentLevel);
}

const char* toString(UpgradeUI::UpgradeType type) {
    switch (type) {
        case UpgradeUI::UpgradeType::blade:
            return "blade";
        case UpgradeUI::UpgradeType::carriage:
            return "carriage";
        case UpgradeUI::UpgradeType::speed:
            return "speed";
    }
    // Reached only by a number outside the enum, for example 3 cast to UpgradeType.
    return "?";
}

ENGINE_STRUCT(UpgradeUI)
