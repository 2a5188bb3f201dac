#pragma once
// The upgrade building (its collider is a trigger). While the vehicle stands inside, the upgrade
// panel is open, the close-up camera takes the view and the vehicle's spinning parts slow down.
// A buy button sends "UPGRADE"; the building that is occupied charges the row's price, raises
// the price by the row's step (price of the next level = base + step x levels owned) and sends
// "UPGRADE_GEAR". The step of each row is fixed at the first launch ("UPGRADE_INCREASE_VALUE_<row>").

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "framework/core/Event.h"
#include "game/ui/UpgradeUI.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Object;
class SceneObject;
class Collider;
class VirtualCamera;
}  // namespace engine

class ObjectRotator;
class PlayerGearController;
class UpgradeUIClosed;

class UpgradeBuildingController : public engine::Component {
public:
    static constexpr const char* kStepKeyPrefix = "UPGRADE_INCREASE_VALUE_";
    static constexpr int kCameraPriorityInside = 20;
    static constexpr int kCameraPriorityOutside = 2;
    static constexpr float kCameraBlendSeconds = 1.0f;

    std::vector<UpgradeUI> upgradeUI;  // one row per gear kind sold here
    std::vector<engine::Ref<ObjectRotator>> rotatingObjects;  // the vehicle's parts, slowed while inside
    engine::Ref<engine::VirtualCamera> upgradeCam;
    bool onBuilding = false;  // the vehicle is inside
    std::int32_t type_Index = 0;

    // Raised when the upgrade panel closes; shared by every building of the current runtime.
    [[nodiscard]] static UpgradeUIClosed& onUpgradeUIClosed();

    [[nodiscard]] static std::string stepKey(size_t row) { return kStepKeyPrefix + std::to_string(row); }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void UpgradeEvent(engine::Object* sender, Telvo::Event<UpgradeUI::UpgradeType>& e);

    static void reflect(engine::TypeBuilder<UpgradeBuildingController>& t);

private:
    void upgradeUIClosed();
    static PlayerGearController* vehicleGear(engine::SceneObject& vehicle);

    engine::Ref<engine::SceneObject> player_;
};
