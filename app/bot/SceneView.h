#pragma once
// What the bot looks at in the scene, gathered in one walk over the live objects per frame.
//
// Every list and every "first of" holds exactly what the runtime's own lookups would return at
// the moment of the walk: findObjectsOfType<T>() (enabled components of active objects, in walk
// order, then in component order), findObjectOfType<T>() (the first active object whose first T
// is enabled) and findWithTag("Player"). The walk is the same as the runtime's (persistent scene
// first, then the loaded scenes in load order, depth first, parents first, inactive subtrees
// passed over), without the bookkeeping a walk needs when its visitor may change the scene: the
// bot only reads, so nothing changes between the walk and the bot's use of what it found.
//
// Which of the looked-for types a component is gets worked out once per concrete class, so a
// component costs one table look-up instead of a cast per type, and the casts themselves are
// static ones.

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
class BuildController;
class HairCut;
class PieceController;
class PieceManager;
class UpgradeBuildingController;

namespace bot {

class SceneView {
public:
    // Walks the runtime's loaded scenes again; what was gathered before is dropped.
    void refresh(engine::Runtime& runtime);

    std::vector<engine::Button*> buttons;
    std::vector<HairCut*> tufts;
    // For each tuft, its object's first collider (getComponent<Collider>()), or null.
    std::vector<engine::Collider*> tuftColliders;
    std::vector<BuildController*> buildSites;
    std::vector<BarberShopController*> shops;
    std::vector<PieceController*> payPoints;
    PieceManager* pieceManager = nullptr;
    engine::Joystick* joystick = nullptr;
    UpgradeBuildingController* upgradeBuilding = nullptr;
    engine::SceneObject* player = nullptr;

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
    };
    std::uint16_t kindsOf(const engine::Component& c);
    void take(engine::SceneObject& o);

    // Keyed by the concrete class's type_info (one entry per class; a class reached through two
    // type_info objects just gets two entries).
    std::unordered_map<const std::type_info*, std::uint16_t> kinds_;
    std::vector<engine::SceneObject*> stack_;
};

}  // namespace bot
