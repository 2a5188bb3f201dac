#pragma once
// The shop pointer: while the vehicle carries hair and the nearest barber shop is off screen, an
// arrow beside the vehicle (the first child of this object) turns toward that shop. The vehicle's
// stack reports every frame through UIManager::PointSell.
//
// The shops live in a library above the HUD, so they announce themselves here
// (addSellBuilding / removeSellBuilding, from their creation and destruction) instead of being
// looked up by type.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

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

    void update() override;

    // Barber shops of the current runtime; a shop counts while its object is active.
    static void addSellBuilding(engine::Component& shop);
    static void removeSellBuilding(engine::Component& shop);

    static void reflect(engine::TypeBuilder<PointSellBuilding>& t);
};
