#pragma once
// The widgets of one row of the upgrade panel: level text, price text, the level slider and the
// tick marks that divide the slider into one step per level.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class Text;
class Slider;
class SceneObject;
class HorizontalLayoutGroup;
}  // namespace engine

class UpgradeInfo : public engine::Component {
public:
    engine::Ref<engine::Text> upgradeIconText;  // "<level>/<max>"
    engine::Ref<engine::Text> buyButtonText;    // the price
    engine::Ref<engine::Slider> upgradeSlider;  // level ÷ max
    engine::Ref<engine::SceneObject> lines;     // template of one tick mark
    engine::Ref<engine::HorizontalLayoutGroup> linesParent;

    // What the row shows now (set by UIManager::UpdateUpgradeUI); decides whether its buy button
    // can be pressed.
    void setShown(std::int32_t cost, std::int32_t maxLevel, std::int32_t level) {
        shownCost_ = cost;
        shownMax_ = maxLevel;
        shownLevel_ = level;
        hasShown_ = true;
    }
    // A level is left to buy and `balance` pays for it; false until the row has been shown.
    [[nodiscard]] bool affordable(std::int32_t balance) const noexcept {
        return hasShown_ && shownLevel_ < shownMax_ && balance >= shownCost_;
    }

    static void reflect(engine::TypeBuilder<UpgradeInfo>& t);

private:
    std::int32_t shownCost_ = 0;
    std::int32_t shownMax_ = 0;
    std::int32_t shownLevel_ = 0;
    bool hasShown_ = false;
};
