#pragma once
// Where the player should go next, chosen every frame and handed to the play view (GoalFraming,
// which brings it into view when it is near enough) and to the pointer beside the vehicle
// (PointSellBuilding, which turns toward it while it is off screen). In this order:
//  - carrying hair: the nearest barber shop or building site that still takes blocks;
//  - otherwise: the nearest pay point whose remaining price the balance covers;
//  - otherwise nothing: the hair to cut lies all around.
// "Nearest" is over the ground (X and Z), between the vehicle and the zone's centre; a goal is
// the world bounds of its trigger zone. Buildings and pay points are gathered with the inactive
// ones (a closed piece's site counts once it shows), again every kRefreshSeconds for places made
// later; a walk of the whole scene is dear, so not every frame.
//
//   PlayGoal on the play camera, vehicle = the vehicle's transform; framing and pointer are found
//   in the scene when not set.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Geometry.h"

#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Transform;
}  // namespace engine
class BarberShopController;
class BuildController;
class PieceController;
class StackController;
class GoalFraming;
namespace engine {
class Collider;
}
class PointSellBuilding;

class PlayGoal : public engine::Component {
public:
    static constexpr float kRefreshSeconds = 5.0f;

    enum class Kind { None, Shop, BuildingSite, PayPoint };
    struct Goal {
        Kind kind = Kind::None;
        engine::Bounds zone;
    };

    engine::Ref<engine::Transform> vehicle;
    engine::Ref<GoalFraming> framing;
    engine::Ref<PointSellBuilding> pointer;

    // The goal for the vehicle at its place now (Kind::None: nothing to show).
    [[nodiscard]] Goal choose();
    // The goal chosen last.
    [[nodiscard]] const Goal& current() const noexcept { return current_; }

    void start() override;
    void update() override;

    static void reflect(engine::TypeBuilder<PlayGoal>& t);

    // A place and its trigger zone, looked up once per gathering (not every frame).
    template <class T>
    struct Place {
        engine::Ref<T> place;
        engine::Ref<engine::Collider> zone;
    };

private:
    void gather();
    Kind kindOf(const engine::Component& c);

    std::vector<Place<BarberShopController>> shops_;
    std::vector<Place<BuildController>> sites_;
    std::vector<Place<PieceController>> payPoints_;
    engine::Ref<StackController> stack_;
    // The kind of each component class met so far (a few dozen classes at most).
    std::vector<std::pair<const std::type_info*, Kind>> kinds_;
    float sinceGather_ = 0;
    bool gathered_ = false;
    Goal current_;
};
