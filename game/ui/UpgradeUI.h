#pragma once
// One row of an upgrade building's price list: the gear kind it sells, the price of the next level
// and the step the price grows by with every level. Its UpgradeType is the payload of "UPGRADE"
// and "UPGRADE_GEAR".

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

struct UpgradeUI {
    enum class UpgradeType : std::int32_t { blade = 0, carriage = 1, speed = 2 };

    UpgradeType upgradeType = UpgradeType::blade;
    std::int32_t upgradeCost = 1;         // price of the next level, in coins
    std::int32_t costIncreaseValues = 0;  // added to the price with every level
    std::int32_t maxUpgrade = 0;          // copy of the gear's maxUpgradeLevel
    std::int32_t currentLevel = 0;        // copy of the gear's upgradeLevel, counted up by purchases

    static void reflect(engine::TypeBuilder<UpgradeUI>& t);
};

[[nodiscard]] const char* toString(UpgradeUI::UpgradeType type);
