#pragma once
// What the bot looks at in the scene, gathered in one walk over the live objects. The walk is
// not made every frame: the bot walks again when what a player notices changes (a new level, a
// piece opening; see Bot::look) and at the latest every kRefreshFrames frames (refreshIfDue).
// Between two walks objects may be destroyed, disabled or moved, so every entry is a weak
// reference (it reads as empty once its target is gone) and the bot tests what it uses for being
// still visible when it uses it; an object that appears after a walk is seen at the next one.
//
// Every list and every "first of" holds exactly what the runtime's own lookups would return at
// the moment of the walk: findObjectsOfType<T>() (enabled components of active objects, in walk
// order, then in component order), findObjectOfType<T>() (the first active object whose first T
// is enabled) and findWithTag("Player"). The walk is the same as the runtime's (persistent scene
// first, then the loaded scenes in load order, depth first, parents first, inactive subtrees
// passed over), without the bookkeeping a walk needs when its visitor may change the scene: the
// walk only reads, so nothing changes while it runs.
//
// Which of the looked-for types a component is gets worked out once per concrete class, so a
// component costs one table look-up instead of a cast per type, and the casts themselves are
// static ones.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {
class Button;
class Collider;
class Component;
class Joystick;
class Runtime;
class SceneObject;
}  // namespace engine

class BarberShopController;
class BodyPartInfo;
class BuildController;
class HairCut;
class PieceController;
class PieceManager;
class UpgradeBuildingController;

namespace bot {

class SceneView {
public:
    // Most frames between two walks (five seconds at 60 frames per second).
    static constexpr long long kRefreshFrames = 300;

    // Walks the runtime's loaded scenes again; what was gathered before is dropped.
    void refresh(engine::Runtime& runtime);
    // Walks again when `frame` is kRefreshFrames or more past the last walk, or when `force`.
    // True when it walked.
    bool refreshIfDue(engine::Runtime& runtime, long long frame, bool force);
    // Walks made so far.
    [[nodiscard]] long long walks() const noexcept { return walks_; }

    std::vector<engine::Ref<engine::Button>> buttons;
    std::vector<engine::Ref<HairCut>> tufts;
    // For each tuft, its object's first collider (getComponent<Collider>()), or empty.
    std::vector<engine::Ref<engine::Collider>> tuftColliders;
    // For each tuft, where it stood at the walk (tufts do not move).
    std::vector<engine::Vector3> tuftPositions;
    std::vector<engine::Ref<BuildController>> buildSites;
    std::vector<engine::Ref<BarberShopController>> shops;
    std::vector<engine::Ref<PieceController>> payPoints;
    // The map's pieces, open or closed.
    std::vector<engine::Ref<BodyPartInfo>> pieces;
    engine::Ref<PieceManager> pieceManager;
    engine::Ref<engine::Joystick> joystick;
    engine::Ref<UpgradeBuildingController> upgradeBuilding;
    engine::Ref<engine::SceneObject> player;

private:
    enum Kind : std::uint16_t {
        kButton = 1 << 0,
        kTuft = 1 << 1,
        kBuildSite = 1 << 2,
        kShop = 1 << 3,
        kPayPoint = 1 << 4,
        kPieceManager = 1 << 5,
        kJoystick = 1 << 6,
        kUpgradeBuilding = 1 << 7,
        kCollider = 1 << 8,
        kPiece = 1 << 9,
    };
    std::uint16_t kindsOf(const engine::Component& c);
    void take(engine::SceneObject& o);

    // Keyed by the concrete class's type_info (one entry per class; a class reached through two
    // type_info objects just gets two entries).
    std::unordered_map<const std::type_info*, std::uint16_t> kinds_;
    std::vector<engine::SceneObject*> stack_;
    bool playerFound_ = false;
    long long lastWalk_ = -1;
    long long walks_ = 0;
};

}  // namespace bot
