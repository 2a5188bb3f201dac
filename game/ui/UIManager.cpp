#include "game/ui/UIManager.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/MethodRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/PointSellBuilding.h"
#include "game/ui/UpgradeButtonType.h"
#include "game/ui/UpgradeInfo.h"
#include "game/ui/UpgradeUIClosed.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

void punchCounter(engine::Text& text) {
    // The previous punch goes back to its start and ends; rewound alone it would stay alive
    // (paused), and every later arrival would walk it again.
    engine::Tweens::rewind(text.transform());
    engine::Tweens::kill(text.transform());
    engine::Tweens::doPunchScale(text.transform(), {0.15f, 0.15f, 0.15f}, 0.25f, 2, 1.0f);
}

}  // namespace

// Null when the base has no instance or it is of another type, so callers have to check.
UIManager* UIManager::instance() {
    return dynamic_cast<UIManager*>(Telvo::UI::BaseUIManager<UIMenuType>::instance());
}

// With videoAspect set, the video rows and panel replace the assigned ones, and the shop pointer
// is looked up in the scene. Otherwise the assigned references stay in use.
void UIManager::start() {
    if (!videoAspect) return;
    upgrades = videoUpgrades;
    upgradeUIPanel = videoUpgradeUIPanel;
    pointSell.reset(engine::findObjectOfType<PointSellBuilding>());
}

void UIManager::UpdateCoin(std::int32_t coinValue) {
    // The counter punches when coins arrive (not when they are spent, nor for the first value).
    const bool punch = coinShown_;
    balance_ = coinValue;
    coinShown_ = true;
    showCoin(punch);
    refreshBuyButtons();
}

void UIManager::CoinsFrom(const engine::Vector3& world, std::int32_t amount) {
    CoinFlight* flight = coinFlight.get();
    if (!flight || amount <= 0) return;
    // The balance saturates at its top: coins above it never arrive, they only fly. Before the
    // balance is known nothing is held back.
    const std::int32_t carried = coinShown_ ? std::min(amount, INT32_MAX - std::max(balance_, 0)) : 0;
    flight->launch(world, amount, carried);
}

void UIManager::coinArrived(bool punch) {
    showCoin(false);
    // Every arrival punches, also one that carried nothing (its coins rode on another sprite).
    if (engine::Text* text = coinUI.get(); text && punch) punchCounter(*text);
}

void UIManager::showCoin(bool punch) {
    const CoinFlight* flight = coinFlight.get();
    const std::int64_t flying = flight ? flight->inFlight() : 0;
    const std::int32_t shown =
        static_cast<std::int32_t>(balance_ - std::clamp<std::int64_t>(flying, 0, std::max(balance_, 0)));
    engine::Text* text = coinUI.get();
    if (text) {
        text->setText(std::to_string(shown));
        if (punch && shown > shownCoin_) punchCounter(*text);
    }
    shownCoin_ = shown;
}

void UIManager::refreshBuyButtons() {
    // Until the balance is known the rows keep their buttons as they are.
    const std::optional<std::int32_t> balance = coinShown_ ? std::optional<std::int32_t>(balance_) : std::nullopt;
    for (const auto& ref : upgrades) {
        engine::SceneObject* row = ref.get();
        UpgradeInfo* info = row ? row->getComponent<UpgradeInfo>() : nullptr;
        if (!info) continue;
        info->applyLook(balance);
        if (!balance) continue;
        if (auto* button = row->getComponentInChildren<engine::Button>(true)) button->interactable = info->affordable(*balance);
    }
}

void UIManager::PointSell(engine::Transform& carriage, bool canPoint) {
    if (PointSellBuilding* p = pointSell.get()) p->Show(carriage.position(), canPoint);
}

void UIManager::OpenUpgradeUI() {
    if (engine::SceneObject* panel = upgradeUIPanel.get()) panel->setActive(true);
}

// The panel is hidden before the listeners run, and they are told even when no panel is set.
void UIManager::CloseUpgradeUI() {
    if (engine::SceneObject* panel = upgradeUIPanel.get()) panel->setActive(false);
    UpgradeUIClosed& closed = UpgradeUIClosed::current();
    if (!closed.empty()) closed.raise();
}

// Updates every row of the given kind. Level 2 of 5 at a cost of 300 shows "300" and "2/5" and
// sets the slider to 0.4.
void UIManager::UpdateUpgradeUI(UpgradeUI::UpgradeType current, std::int32_t cost, std::int32_t maxLevel,
                                std::int32_t currentLevel) {
    // A level above the maximum changes nothing; a level equal to it is still shown, as "5/5".
    if (currentLevel > maxLevel) return;
    // Rows may be destroyed while we walk (a tick-mark clone never is a row): walk a copy.
    const std::vector<engine::Ref<engine::SceneObject>> rows = upgrades;
    for (const auto& ref : rows) {
        engine::SceneObject* row = ref.get();
        if (!row) continue;
        const UpgradeButtonType* kind = row->getComponent<UpgradeButtonType>();
        if (!kind || kind->upgradeType != current) continue;
        UpgradeInfo* info = row->getComponent<UpgradeInfo>();
        // Holds the last matching row's info, or null if that row has none.
        upgradeInfo.reset(info);
        if (!info) continue;
        // Must precede the refresh at the end, which asks this same info whether the upgrade is
        // affordable.
        info->setShown(cost, maxLevel, currentLevel);
        if (engine::Text* t = info->buyButtonText.get()) t->setText(std::to_string(cost));
        if (engine::Text* t = info->upgradeIconText.get())
            t->setText(std::to_string(currentLevel) + "/" + std::to_string(maxLevel));
        // A row without levels has no steps to mark (and nothing to divide by).
        if (gameJustStarted && maxLevel > 0) {
            // Each pass adds new marks without removing old ones, so gameJustStarted must be down
            // once a row has been filled. Five levels need four marks, since the ends of the bar
            // get none.
            engine::HorizontalLayoutGroup* group = info->linesParent.get();
            if (group) {
                float width = 0;
                if (auto* r = dynamic_cast<engine::RectTransform*>(&group->transform())) width = r->rect().width;
                // Insets the first mark by one step: a width of 500 with 5 levels gives 100. The
                // width is cut to an integer first and the division drops the remainder.
                group->padding.left = static_cast<int>(width) / maxLevel;
                // The template is usually kept hidden; its copies are the visible marks.
                if (const engine::SceneObject* tick = info->lines.get())
                    for (int i = 0; i < maxLevel - 1; ++i) engine::instantiate(*tick, &group->transform()).setActive(true);
            }
        }
        // Level 0 leaves the slider as it is. The casts matter: in integers, 2 / 5 would be 0.
        if (currentLevel >= 1 && maxLevel > 0)
            if (engine::Slider* s = info->upgradeSlider.get())
                s->setValue(static_cast<float>(currentLevel) / static_cast<float>(maxLevel));
    }
    // A new cost can change what is affordable without any change in coins.
    refreshBuyButtons();
}

// Finds the upgrade from the event system's selected object, so the pressed button must be the
// selection and carry UpgradeButtonType itself. No coins or levels change here; that is left to
// whoever handles the event.
void UIManager::Upgrade() {
    engine::SceneObject* selected = engine::EventSystem::current().currentSelectedGameObject();
    if (!selected) return;
    const UpgradeButtonType* kind = selected->getComponent<UpgradeButtonType>();
    if (!kind) return;
    Telvo::Event<UpgradeUI::UpgradeType> e(Events::UPGRADE, kind->upgradeType);
    Telvo::TelvoExtensions::dispatchEvent(*this, e);
}

void UIManager::reflect(engine::TypeBuilder<UIManager>& t) {
    reflectFields(t);
    t.field("coinUI", &UIManager::coinUI)
        .field("coinFlight", &UIManager::coinFlight)
        .field("pointSell", &UIManager::pointSell)
        .field("upgrades", &UIManager::upgrades)
        .field("upgradeUIPanel", &UIManager::upgradeUIPanel)
        .field("upgradeInfo", &UIManager::upgradeInfo)
        .field("gameJustStarted", &UIManager::gameJustStarted)
        .field("videoAspect", &UIManager::videoAspect)
        .field("videoUpgrades", &UIManager::videoUpgrades)
        .field("videoUpgradeUIPanel", &UIManager::videoUpgradeUIPanel);
}

ENGINE_TYPE(UIManager, engine::Component)
ENGINE_METHOD(UIManager, Upgrade)
// The game controller starts the menus by name; the method is the base's, so it is entered for
// this type itself.
[[maybe_unused]] static const bool uiManagerInitalizeRegistered = [] {
    // Callers must use exactly this spelling of the name. The argument value is ignored, and a
    // target that is not a UIManager makes the reference cast throw.
    engine::MethodRegistry::instance().add(std::type_index(typeid(UIManager)), "initalize",
                                           [](engine::Object& target, const engine::Value&) {
                                               dynamic_cast<UIManager&>(target).initalize();
                                           });
    // The value itself is unused; initializing the static is what runs the registration, once.
    return true;
}();
ENGINE_METHOD(UIManager, OpenUpgradeUI)
ENGINE_METHOD(UIManager, CloseUpgradeUI)
