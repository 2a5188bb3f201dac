/*
 * Recolours an upgrade row and writes its price text from the values last given to setShown and
 * the balance passed in. Until setShown has run, applyLook returns at once. After that it stores
 * the look chosen by lookFor and repaints from the saved colours, so repeated calls do not
 * compound the greying.
 */
#include "game/ui/UpgradeInfo.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace {

// A colour drained towards its own grey and darkened: what a row that cannot be bought shows.
engine::Color greyed(const engine::Color& c) {
    // Opaque pure red has grey 0.3, drains to (0.405, 0.255, 0.255) and ends as (0.243, 0.153,
    // 0.153) with alpha 0.85.
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const engine::Color flat{grey, grey, grey, c.a};
    const engine::Color drained = engine::Color::lerp(c, flat, 0.85f);
    return {drained.r * 0.6f, drained.g * 0.6f, drained.b * 0.6f, c.a * 0.85f};
}

const engine::Color kMaxedButton{0.184f, 0.639f, 0.420f, 1.0f};  // the palette's green

}  // namespace

UpgradeInfo::Look UpgradeInfo::lookFor(std::optional<std::int32_t> balance) const noexcept {
    // Tested first because affordable is also false at the last level, which would otherwise read
    // as TooDear.
    if (hasShown_ && shownLevel_ >= shownMax_) return Look::Maxed;
    if (!balance || affordable(*balance)) return Look::Buyable;
    return Look::TooDear;
}

void UpgradeInfo::applyLook(std::optional<std::int32_t> balance) {
    if (!hasShown_) return;
    // Must run before the first recolouring: colours taken from a greyed row would become its own.
    if (ownColours_.empty()) {
        engine::Graphic* parts[] = {icon.get(), buyButton.get(), priceCoin.get(), buyButtonText.get()};
        for (engine::Graphic* g : parts)
            if (g) ownColours_.emplace_back(engine::Ref<engine::Graphic>(g), g->color);
    }
    look_ = lookFor(balance);
    for (auto& [ref, own] : ownColours_)
        if (engine::Graphic* g = ref.get()) g->color = look_ == Look::TooDear ? greyed(own) : own;
    const bool maxed = look_ == Look::Maxed;
    if (engine::Image* coin = priceCoin.get()) coin->sceneObject().setActive(!maxed);
    // Follows the loop, which has just reset the button to its own colour; that same reset removes
    // the green once the row is no longer maxed.
    if (engine::Image* button = buyButton.get(); button && maxed) button->color = kMaxedButton;
    if (engine::Text* price = buyButtonText.get()) price->setText(maxed ? "MAX" : std::to_string(shownCost_));
}

void UpgradeInfo::reflect(engine::TypeBuilder<UpgradeInfo>& t) {
    t.field("upgradeIconText", &UpgradeInfo::upgradeIconText)
        .field("buyButtonText", &UpgradeInfo::buyButtonText)
        .field("upgradeSlider", &UpgradeInfo::upgradeSlider)
        .field("lines", &UpgradeInfo::lines)
        .field("linesParent", &UpgradeInfo::linesParent)
        .field("icon", &UpgradeInfo::icon)
        .field("buyButton", &UpgradeInfo::buyButton)
        .field("priceCoin", &UpgradeInfo::priceCoin);
}

ENGINE_TYPE(UpgradeInfo, engine::Component)
