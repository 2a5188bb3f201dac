#pragma once
// The shop pointer: while the vehicle carries hair and the nearest barber shop is off screen, an
// arrow beside the vehicle (the first child of this object) turns toward that shop. The vehicle's
// stack reports every frame through UIManager::PointSell.
//
// The shops live in a library above the HUD, so they announce themselves here
// (addSellBuilding / removeSellBuilding, from their creation and destruction) instead of being
// looked up by type.
//
// The game may instead name the goal itself (ShowGoal, each frame, e.g. a pay point it can afford
// or a building site while carrying hair): from the first such report on, the arrow turns toward
// that goal while it is off screen and hides while there is none; the shop list is not used.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <optional>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Transform;
}  // namespace engine

class PointSellBuilding : public engine::Component {
public:
    // Pixels inside every screen edge within which a shop counts as on screen.
    static constexpr float kScreenMargin = 50.0f;

    engine::Vector3 targetPosition{0, 0, 0};  // the nearest barber shop
    bool pointSellPoint = false;              // the vehicle carries hair
    std::vector<engine::Ref<engine::Transform>> sellBuildings;
    engine::Vector3 playerPos{0, 0, 0};
    engine::Ref<engine::Transform> pointer;  // the part of the arrow that turns toward the shop

    // The per-frame report: the vehicle's position and whether the stack holds any piece.
    void Show(engine::Vector3 player, bool point);
    // The per-frame report of a chosen goal (none: nothing to point at).
    void ShowGoal(engine::Vector3 player, const std::optional<engine::Vector3>& goal);
    // Whether the arrow is up (the goal, or the nearest shop, is off screen).
    [[nodiscard]] bool pointing() const noexcept { return pointing_; }

    void update() override;

    // Barber shops of the current runtime; a shop counts while its object is active.
    static void addSellBuilding(engine::Component& shop);
    static void removeSellBuilding(engine::Component& shop);

    static void reflect(engine::TypeBuilder<PointSellBuilding>& t);

private:
    bool goalGiven_ = false;  // ShowGoal has reported: its goal replaces the nearest shop
    std::optional<engine::Vector3> goal_;
    bool pointing_ = false;
};
