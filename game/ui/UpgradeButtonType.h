#pragma once
// Marks a row of the upgrade panel with the gear kind its buy button purchases.

#include "engine/core/Component.h"
#include "game/ui/UpgradeUI.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class UpgradeButtonType : public engine::Component {
public:
    UpgradeUI::UpgradeType upgradeType = UpgradeUI::UpgradeType::blade;

    static void reflect(engine::TypeBuilder<UpgradeButtonType>& t);
};
