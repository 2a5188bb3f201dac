#pragma once
// The game's menu manager (the scene's singleton BaseUIManager<UIMenuType>). Besides the menus it
// carries the HUD's coin counter, the relay to the shop pointer and the upgrade panel:
//
//   UIManager::instance()->UpdateCoin(1250);            // the counter shows 1250
//   UIManager::instance()->CoinsFrom(shop.position(), 20);  // 20 coins of the next rise fly there
//   UIManager::instance()->UpdateUpgradeUI(UpgradeUI::UpgradeType::speed, 150, 5, 1);
//
// The panel's buy buttons are bound to Upgrade(), which sends "UPGRADE" with the kind of the
// pressed row.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/ui/BaseUIManager.h"
#include "game/ui/UIMenuType.h"
#include "game/ui/UpgradeUI.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Text;
class SceneObject;
class Transform;
}  // namespace engine

class CoinFlight;
class PointSellBuilding;
class UpgradeInfo;

class UIManager : public Telvo::UI::BaseUIManager<UIMenuType> {
public:
    // The scene's manager when it is a UIManager, else nullptr.
    [[nodiscard]] static UIManager* instance();

    // HUD
    engine::Ref<engine::Text> coinUI;
    engine::Ref<CoinFlight> coinFlight;  // coins seen flying to the counter; empty: the counter jumps
    // Shop pointer relay
    engine::Ref<PointSellBuilding> pointSell;
    // Upgrade panel
    std::vector<engine::Ref<engine::SceneObject>> upgrades;  // rows, each with UpgradeButtonType and UpgradeInfo
    engine::Ref<engine::SceneObject> upgradeUIPanel;
    engine::Ref<UpgradeInfo> upgradeInfo;  // the row last written to
    bool gameJustStarted = true;           // while true, refreshes also lay out the tick marks
    bool videoAspect = false;              // use the second layout's rows and panel
    std::vector<engine::Ref<engine::SceneObject>> videoUpgrades;
    engine::Ref<engine::SceneObject> videoUpgradeUIPanel;

    void start() override;

    // The balance. The counter shows it in plain decimal, less the coins still flying to it.
    void UpdateCoin(std::int32_t coinValue);
    // Called just before the balance rises by `amount` given at `world`: the coins fly from there
    // to the counter, which counts them in as they arrive. Nothing else waits for them.
    void CoinsFrom(const engine::Vector3& world, std::int32_t amount);
    // Flying coins reached the counter: it shows them, with a punch when `punch`.
    void coinArrived(bool punch);
    // Relays the stack's per-frame report to the shop pointer.
    void PointSell(engine::Transform& carriage, bool canPoint);

    void OpenUpgradeUI();
    // Hides the panel, then raises UpgradeBuildingController::onUpgradeUIClosed.
    void CloseUpgradeUI();
    // Refreshes the rows of `current`; a level above the maximum changes nothing.
    void UpdateUpgradeUI(UpgradeUI::UpgradeType current, std::int32_t cost, std::int32_t maxLevel,
                         std::int32_t currentLevel);
    // Sends "UPGRADE" with the kind of the selected UI object's row (the button just pressed).
    void Upgrade();

    static void reflect(engine::TypeBuilder<UIManager>& t);

    // The buy button of each row can be pressed only while its level is affordable; the rows
    // grey and ungrey with the balance (UpgradeInfo::applyLook).
    void refreshBuyButtons();

private:
    // Writes the counter's text; punches it when `punch` and the shown value went up.
    void showCoin(bool punch);

    std::int32_t balance_ = 0;    // the last balance given
    std::int32_t shownCoin_ = 0;  // what the counter shows
    bool coinShown_ = false;
};
