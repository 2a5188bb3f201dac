#pragma once
// The widgets of one row of the upgrade panel: level text, price text, the level slider and the
// tick marks that divide the slider into one step per level. The row looks the part of what the
// balance allows: a level it cannot pay for greys its icon, price and buy button; the last level
// bought shows "MAX" on a green button without the price's coin.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "engine/math/Color.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Text;
class Slider;
class SceneObject;
class HorizontalLayoutGroup;
class Graphic;
class Image;
}  // namespace engine

class UpgradeInfo : public engine::Component {
public:
    engine::Ref<engine::Text> upgradeIconText;  // "<level>/<max>"
    engine::Ref<engine::Text> buyButtonText;    // the price
    engine::Ref<engine::Slider> upgradeSlider;  // level ÷ max
    engine::Ref<engine::SceneObject> lines;     // template of one tick mark
    engine::Ref<engine::HorizontalLayoutGroup> linesParent;
    engine::Ref<engine::Image> icon;       // the row's picture
    engine::Ref<engine::Image> buyButton;  // the price's button
    engine::Ref<engine::Image> priceCoin;  // the coin beside the price

    enum class Look { Buyable, TooDear, Maxed };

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

    // How the row looks for `balance` (unknown: as if it could pay).
    [[nodiscard]] Look lookFor(std::optional<std::int32_t> balance) const noexcept;
    // Greys the row or gives it its own colours back, as lookFor says; "MAX" at the last level.
    // Nothing changes before the row has been shown.
    void applyLook(std::optional<std::int32_t> balance);
    [[nodiscard]] Look look() const noexcept { return look_; }

    static void reflect(engine::TypeBuilder<UpgradeInfo>& t);

private:
    // The graphics a look recolours, with their own colours (taken at the first look).
    std::vector<std::pair<engine::Ref<engine::Graphic>, engine::Color>> ownColours_;
    Look look_ = Look::Buyable;
    std::int32_t shownCost_ = 0;
    std::int32_t shownMax_ = 0;
    std::int32_t shownLevel_ = 0;
    bool hasShown_ = false;
};
