/*
 * Registers the row's widget references as named fields of a component. The shown cost, maximum
 * and level are not registered, being run-time state that setShown() fills in.
 */
#include "game/ui/UpgradeInfo.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

void UpgradeInfo::reflect(engine::TypeBuilder<UpgradeInfo>& t) {
    t.field("upgradeIconText", &UpgradeInfo::upgradeIconText)
        .field("buyButtonText", &UpgradeInfo::buyButtonText)
        .field("upgradeSlider", &UpgradeInfo::upgradeSlider)
        .field("lines", &UpgradeInfo::lines)
        .field("linesParent", &UpgradeInfo::linesParent);
}

ENGINE_TYPE(UpgradeInfo, engine::Component)
