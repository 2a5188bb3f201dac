#pragma once
// The vehicle's gear: the blade model, the carriage's stack capacity and the driving speed, one
// level record per kind. The records come from the GearData assets at start-up, are applied to
// the scene, and are written back and saved after every purchase ("UPGRADE_GEAR").

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "framework/core/Event.h"
#include "game/economy/PlayerGears.h"
#include "game/ui/UpgradeUI.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Object;
class SceneObject;
}  // namespace engine

class GearData;

class PlayerGearController : public engine::Component {
public:
    // The blade models that replace each other; levels beyond widen the last one.
    static constexpr int kBladeModels = 4;
    // How much the vehicle's spinning parts are slowed while it stands in the upgrade building.
    static constexpr float kInsideSlowdown = 5.0f;
    static constexpr float kPunchSeconds = 0.5f;

    std::vector<PlayerGears> gears;  // one per kind; authored with `type` and the `gear` models
    std::vector<engine::Ref<GearData>> gear_Datas;
    float scaleMultiplier = 1.2f;  // added to the fourth blade's X and Z scale per level beyond 3
    std::int32_t typeIndex = 0;    // index in `gears` of the kind being upgraded

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

    // Binds the scene's models into the assets, then takes each kind's persisted record.
    void GetGearData();
    // Writes every record into the assets of its kind and saves the store.
    void SaveGearData();
    void UpgradeGears(engine::Object* sender, Telvo::Event<UpgradeUI::UpgradeType>& e);

    // The record of a kind (the last entry of that type), or nullptr.
    [[nodiscard]] PlayerGears* gearOf(UpgradeUI::UpgradeType type);

    static void reflect(engine::TypeBuilder<PlayerGearController>& t);

private:
    void bindModels();
    // Clamps the persisted record where it comes in (levels within [0, maximum], gains non-negative).
    static void validate(GearData& data);
    void applySavedLevels();
    void upgradeBlade(PlayerGears& blade, std::int32_t level);
    static void punch(engine::SceneObject& model, float strength);
};
