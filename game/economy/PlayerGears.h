#pragma once
// The level state of one gear kind of the vehicle, persisted as the `gears` member of a GearData.
// `gear` lists the kind's models on the vehicle: for the blade four alternative models (exactly
// one active), for the carriage the object carrying the stack, for speed the object punched when
// speed is bought. The models are bound again from the scene at every start-up.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/ui/UpgradeUI.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
}  // namespace engine

struct PlayerGears {
    UpgradeUI::UpgradeType type = UpgradeUI::UpgradeType::blade;
    std::int32_t upgradeLevel = 0;     // levels bought so far
    std::int32_t maxUpgradeLevel = 0;  // highest level that can be reached
    std::int32_t increaseValue = 1;    // per level: stack places (carriage), speed units (speed)
    std::int32_t increaseMultiplier = 1;
    engine::Vector3 lastScale{0, 0, 0};  // local scale of the fourth blade after its last widening
    std::vector<engine::Ref<engine::SceneObject>> gear;

    static void reflect(engine::TypeBuilder<PlayerGears>& t);
};
