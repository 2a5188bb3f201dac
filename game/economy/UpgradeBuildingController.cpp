/*
 * Sells gear upgrades to a vehicle parked in a trigger volume. At start each row of upgradeUI gets
 * its step from the preferences and its level from the vehicle's gear, and from these its current
 * price. Entering the trigger refreshes the levels, opens the panel, slows the rotators and raises
 * the camera priority; leaving undoes this. A purchase arrives as an UPGRADE event, counts only
 * while onBuilding is set, and leaves as a coin change followed by UPGRADE_GEAR. The rows are
 * shared by all these steps, so start must have priced them before a sale.
 */
#include "game/economy/UpgradeBuildingController.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/core/TelvoExtensions.h"
#include "game/economy/CoinUpdate.h"
#include "game/economy/PlayerGearController.h"
#include "game/flow/Events.h"
#include "game/cameras/CloseUpFraming.h"
#include "game/economy/TriggerZone.h"
#include "game/flow/LoadedValues.h"
#include "game/flow/Tags.h"
#include "game/player/ObjectRotator.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeUIClosed.h"

using UpgradeType = UpgradeUI::UpgradeType;

UpgradeUIClosed& UpgradeBuildingController::onUpgradeUIClosed() { return UpgradeUIClosed::current(); }

// Looks on the object itself first, then among its children. Returns null when neither carries the
// gear, and callers check for that.
PlayerGearController* UpgradeBuildingController::vehicleGear(engine::SceneObject& vehicle) {
    if (auto* g = vehicle.getComponent<PlayerGearController>()) return g;
    return vehicle.getComponentInChildren<PlayerGearController>();
}

void UpgradeBuildingController::onEnable() {
    Telvo::TelvoExtensions::addListener(*this, Events::UPGRADE, &UpgradeBuildingController::UpgradeEvent);
    onUpgradeUIClosed().add(*this, [this] { upgradeUIClosed(); });
}

// Takes back both subscriptions of onEnable. The runtime and its module are looked up with null
// checks because either may be gone when the component is disabled during shutdown.
void UpgradeBuildingController::onDisable() {
    Telvo::TelvoExtensions::removeListener(*this, Events::UPGRADE, &UpgradeBuildingController::UpgradeEvent);
    if (engine::Runtime* rt = engine::Runtime::currentOrNull())
        if (auto* closed = rt->findModule<UpgradeUIClosed>()) closed->remove(*this);
}

// Must run once per component: the price is added on top of the authored upgradeCost, so a second
// run would count the owned levels twice.
void UpgradeBuildingController::start() {
    // The camera is searched from the parent when there is one, so it may be a sibling of this
    // object as well as a child.
    engine::Transform* holder = transform().parent() ? transform().parent() : &transform();
    upgradeCam.reset(holder->sceneObject().getComponentInChildren<engine::VirtualCamera>());
    const engine::Bounds drawn = TriggerZone::fit(*this);
    if (engine::VirtualCamera* cam = upgradeCam.get()) CloseUpFraming::place(*cam, drawn);
    player_.reset(engine::Runtime::current().findWithTag(Tags::PLAYER));
    PlayerGearController* gear = player_ ? vehicleGear(*player_) : nullptr;
    // The records as the store holds them, whichever of the two components started first.
    if (gear) gear->GetGearData();
    UIManager* ui = UIManager::instance();

    for (size_t i = 0; i < upgradeUI.size(); ++i) {
        UpgradeUI& row = upgradeUI[i];
        const std::string key = stepKey(i);
        if (engine::Prefs::hasKey(key)) {
            // A negative step would make every purchase cheaper than the last, down to a payout.
            const std::int32_t saved = engine::Prefs::getInt(key);
            // A stored -5 becomes 0, and the next line writes the corrected value back so that the
            // following launch reads a step within range.
            row.costIncreaseValues = LoadedValues::clamp(saved, 0, LoadedValues::kMaxCount, LoadedValues::prefsFile(), key);
            if (row.costIncreaseValues != saved) engine::Prefs::setInt(key, row.costIncreaseValues);
        } else {
            // With no stored step the authored one is saved, and from then on the stored value
            // wins over the authored one.
            engine::Prefs::setInt(key, row.costIncreaseValues);
        }
        // Without a vehicle or its gear the steps are still loaded and stored, but the row keeps
        // its authored price and levels.
        if (!gear) continue;
        for (const PlayerGears& g : gear->gears) {
            if (g.type != row.upgradeType) continue;
            row.maxUpgrade = g.maxUpgradeLevel;
            row.currentLevel = g.upgradeLevel;
            // With a base of 100, a step of 50 and 3 levels owned, the price is 100 + 50 x 3 =
            // 250.
            row.upgradeCost =
                LoadedValues::add(row.upgradeCost, LoadedValues::mul(row.costIncreaseValues, row.currentLevel));
            if (ui) ui->UpdateUpgradeUI(row.upgradeType, row.upgradeCost, row.maxUpgrade, row.currentLevel);
        }
    }
    // Cleared after the loop, so the flag is still untouched during the panel updates above.
    if (ui) ui->gameJustStarted = false;
}

// Reacts only to a collider whose own object has the PlayerController; other colliders, those on
// child objects included, are ignored.
void UpgradeBuildingController::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& vehicle = other.sceneObject();
    if (!vehicle.getComponent<PlayerController>()) return;
    onBuilding = true;
    UIManager* ui = UIManager::instance();
    if (PlayerGearController* gear = vehicleGear(vehicle))
        for (UpgradeUI& row : upgradeUI) {
            for (const PlayerGears& g : gear->gears)
                if (g.type == row.upgradeType) {
                    // Only the levels are read again. The price is left alone because UpgradeEvent
                    // already raises it with each sale.
                    row.maxUpgrade = g.maxUpgradeLevel;
                    row.currentLevel = g.upgradeLevel;
                }
            if (ui) ui->UpdateUpgradeUI(row.upgradeType, row.upgradeCost, row.maxUpgrade, row.currentLevel);
        }
    // The blend time is set before the priority changes below, so that the switch to the close-up
    // uses it. It is not restored on exit.
    if (engine::Camera* cam = engine::Camera::main())
        if (auto* brain = cam->getComponent<engine::CameraBrain>()) brain->defaultBlend.time = kCameraBlendSeconds;
    if (ui) ui->OpenUpgradeUI();
    rotatingObjects.clear();
    for (ObjectRotator* r : vehicle.getComponentsInChildren<ObjectRotator>()) {
        if (!r->enabled()) continue;
        // Divided here and multiplied by the same constant on exit, so both sides must keep using
        // kInsideSlowdown for the speed to return.
        r->rotateSpeed /= PlayerGearController::kInsideSlowdown;
        rotatingObjects.emplace_back(r);
    }
    if (engine::VirtualCamera* cam = upgradeCam.get()) cam->setPriority(kCameraPriorityInside);
}

void UpgradeBuildingController::onTriggerExit(engine::Collider& other) {
    engine::SceneObject& vehicle = other.sceneObject();
    if (!vehicle.getComponent<PlayerController>()) return;
    onBuilding = false;
    if (UIManager* ui = UIManager::instance()) ui->CloseUpgradeUI();
    // Collected again: a blade model switched on inside was slowed when it was bought.
    for (ObjectRotator* r : vehicle.getComponentsInChildren<ObjectRotator>())
        if (r->enabled()) r->rotateSpeed *= PlayerGearController::kInsideSlowdown;
    rotatingObjects.clear();
    if (engine::VirtualCamera* cam = upgradeCam.get()) cam->setPriority(kCameraPriorityOutside);
}

// Gives the view back while the vehicle may still be inside: onBuilding and the slowed rotators
// stay as they are until onTriggerExit.
void UpgradeBuildingController::upgradeUIClosed() {
    if (engine::VirtualCamera* cam = upgradeCam.get()) cam->setPriority(kCameraPriorityOutside);
}

void UpgradeBuildingController::UpgradeEvent(engine::Object*, Telvo::Event<UpgradeType>& e) {
    // Every enabled building hears UPGRADE; this check leaves the sale to the occupied one.
    if (!onBuilding) return;
    const UpgradeType kind = e.data();
    const std::int32_t balance = engine::Prefs::getInt(CoinUpdate::kCoinKey, 0);
    int found = -1;
    // The search does not stop at a match, so with two rows of one kind the last is sold.
    for (size_t i = 0; i < upgradeUI.size(); ++i)
        if (upgradeUI[i].upgradeType == kind) found = static_cast<int>(i);
    if (found < 0) return;  // this building does not sell the kind
    type_Index = found;
    UpgradeUI& row = upgradeUI[static_cast<size_t>(found)];
    if (row.currentLevel >= row.maxUpgrade) return;
    // A balance equal to the price is enough.
    if (balance < row.upgradeCost) return;

    // The amount is fixed before the price is raised below; a price of 250 sends -250. Built
    // later, the event would charge the next level's price.
    Telvo::Event<std::int32_t> pay(Events::UPDATE_COIN, -row.upgradeCost);
    Telvo::TelvoExtensions::dispatchEvent(*this, pay);
    row.upgradeCost = LoadedValues::add(row.upgradeCost, row.costIncreaseValues);
    row.currentLevel += 1;
    if (UIManager* ui = UIManager::instance())
        ui->UpdateUpgradeUI(kind, row.upgradeCost, row.maxUpgrade, row.currentLevel);
    // Only the step is stored here, not the price, which start works out again from base, step and
    // level.
    engine::Prefs::setInt(stepKey(static_cast<size_t>(type_Index)), row.costIncreaseValues);
    Telvo::Event<UpgradeType> gear(Events::UPGRADE_GEAR, kind);
    Telvo::TelvoExtensions::dispatchEvent(*this, gear);
}

void UpgradeBuildingController::reflect(engine::TypeBuilder<UpgradeBuildingController>& t) {
    // player_ is not listed, as start finds it by tag.
    t.field("upgradeUI", &UpgradeBuildingController::upgradeUI)
        .field("rotatingObjects", &UpgradeBuildingController::rotatingObjects)
        .field("upgradeCam", &UpgradeBuildingController::upgradeCam)
        .field("onBuilding", &UpgradeBuildingController::onBuilding)
        .field("type_Index", &UpgradeBuildingController::type_Index);
}

ENGINE_TYPE(UpgradeBuildingController, engine::Component)
