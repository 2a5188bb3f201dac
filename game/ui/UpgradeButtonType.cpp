/*
 * Registers the row marker as a component, with its gear kind reachable by name.
 */
#include "game/ui/UpgradeButtonType.h"

#include "engine/reflect/TypeRegistry.h"

void UpgradeButtonType::reflect(engine::TypeBuilder<UpgradeButtonType>& t) {
    t.field("upgradeType", &UpgradeButtonType::upgradeType);
}

ENGINE_TYPE(UpgradeButtonType, engine::Component)
