/*
 * Sorts the components of the live scene objects into typed lists in a single walk. refreshIfDue()
 * decides whether a walk is due, refresh() empties the old results and visits the objects, and
 * take() files each object's components by the bit mask that kindsOf() remembers per class. The
 * tuft lists run in parallel: entry i of tufts, tuftColliders and tuftPositions belongs to the
 * same tuft, so they have to grow and be cleared together. The remembered masks outlive a walk,
 * since a class never changes its bases.
 */
#include "app/bot/SceneView.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "game/economy/BarberShopController.h"
#include "game/economy/BodyPartInfo.h"
#include "game/economy/BuildController.h"
#include "game/economy/PieceController.h"
#include "game/economy/PieceManager.h"
#include "game/economy/UpgradeBuildingController.h"
#include "game/harvest/HairCut.h"

namespace bot {

namespace {

template <class T>
std::uint16_t kindIf(const engine::Component& c, std::uint16_t kind) {
    // The dynamic cast also accepts classes derived from T, so a component can carry several kinds
    // at once.
    return dynamic_cast<const T*>(&c) ? kind : 0;
}

// The casts below are only made for a component whose class was found to be a T, so a static
// cast is enough (it does not compile where T reaches Component through a virtual base).

// Appends c as a T when it is enabled (what findObjectsOfType keeps).
template <class T>
void collect(engine::Component& c, std::vector<engine::Ref<T>>& out) {
    if (c.enabled()) out.emplace_back(static_cast<T*>(&c));
}

// The first T of an object decides, enabled or not (what findObjectOfType looks at).
template <class T>
void first(engine::Component& c, engine::Ref<T>& found, bool& decided) {
    // A disabled first T still settles the matter for its object: a second, enabled T on the same
    // object is passed over.
    if (decided) return;
    decided = true;
    if (c.enabled()) found.reset(static_cast<T*>(&c));
}

}  // namespace

std::uint16_t SceneView::kindsOf(const engine::Component& c) {
    // typeid on a reference to a polymorphic object yields its concrete class, so differently
    // derived components get separate entries.
    const std::type_info* type = &typeid(c);
    if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
    const std::uint16_t kinds = kindIf<engine::Button>(c, kButton) | kindIf<HairCut>(c, kTuft) |
                               kindIf<BuildController>(c, kBuildSite) | kindIf<BarberShopController>(c, kShop) |
                               kindIf<PieceController>(c, kPayPoint) | kindIf<PieceManager>(c, kPieceManager) |
                               kindIf<engine::Joystick>(c, kJoystick) |
                               kindIf<UpgradeBuildingController>(c, kUpgradeBuilding) |
                               kindIf<engine::Collider>(c, kCollider) | kindIf<BodyPartInfo>(c, kPiece);
    // Classes with no kind are stored too, as 0; otherwise each of their components would repeat
    // all the casts.
    kinds_.emplace(type, kinds);
    return kinds;
}

void SceneView::take(engine::SceneObject& o) {
    // The first object with the tag in walk order wins. The flag is kept across all scenes of one
    // walk and cleared by refresh().
    if (!playerFound_ && o.tag() == "Player") {
        player.reset(&o);
        playerFound_ = true;
    }
    // These flags start afresh for each object unless an earlier one already supplied the
    // reference. An object whose first T is disabled therefore does not stop a later object from
    // being chosen.
    bool pieceManagerDecided = pieceManager.get() != nullptr;
    bool joystickDecided = joystick.get() != nullptr;
    bool upgradeDecided = upgradeBuilding.get() != nullptr;
    engine::Collider* collider = nullptr;
    // Remembers where this object's tufts begin, as its collider may come after them in the
    // component list and is only known once the loop ends.
    const size_t firstTuft = tufts.size();
    for (const auto& owned : o.components()) {
        if (!owned) continue;
        engine::Component& c = *owned;
        // The kind first: most components are of none, and for them the destroyed flag (a
        // separate allocation) need not be read.
        const std::uint16_t kinds = kindsOf(c);
        if (!kinds || c.isDestroyed()) continue;
        if (kinds & kButton) collect(c, buttons);
        if (kinds & kTuft) collect(c, tufts);
        if (kinds & kBuildSite) collect(c, buildSites);
        if (kinds & kShop) collect(c, shops);
        if (kinds & kPayPoint) collect(c, payPoints);
        if (kinds & kPiece) collect(c, pieces);
        if (kinds & kPieceManager) first(c, pieceManager, pieceManagerDecided);
        if (kinds & kJoystick) first(c, joystick, joystickDecided);
        if (kinds & kUpgradeBuilding) first(c, upgradeBuilding, upgradeDecided);
        // Taken whether enabled or not, unlike the entries that collect() keeps.
        if ((kinds & kCollider) && !collider) collider = static_cast<engine::Collider*>(&c);
    }
    if (tufts.size() == firstTuft) return;
    tuftColliders.resize(tufts.size());
    // resize() fills only the added entries, so the positions of earlier objects' tufts stay as
    // they are.
    tuftPositions.resize(tufts.size(), o.transform().position());
    for (size_t i = firstTuft; i < tufts.size(); ++i) tuftColliders[i].reset(collider);
}

bool SceneView::refreshIfDue(engine::Runtime& runtime, long long frame, bool force) {
    // After a walk at frame 100, frame 399 returns false and frame 400 walks. A frame number below
    // the last one, as when counting restarts, also forces a walk.
    if (!force && lastWalk_ >= 0 && frame - lastWalk_ < kRefreshFrames && frame >= lastWalk_) return false;
    refresh(runtime);
    lastWalk_ = frame;
    return true;
}

void SceneView::refresh(engine::Runtime& runtime) {
    buttons.clear();
    tufts.clear();
    tuftColliders.clear();
    buildSites.clear();
    shops.clear();
    tuftPositions.clear();
    payPoints.clear();
    pieces.clear();
    pieceManager.reset();
    joystick.reset();
    upgradeBuilding.reset();
    player.reset();
    playerFound_ = false;
    ++walks_;

    auto walk = [this](const std::vector<engine::SceneObject*>& roots) {
        stack_.clear();
        // Pushed in reverse because the stack hands back the last entry first; roots and children
        // then come out in their own order.
        for (size_t i = roots.size(); i-- > 0;) stack_.push_back(roots[i]);
        while (!stack_.empty()) {
            engine::SceneObject* o = stack_.back();
            stack_.pop_back();
            // Skipping here also leaves out the whole subtree, since the children are never
            // pushed.
            if (o->isDestroyed() || !o->activeInHierarchy()) continue;
            take(*o);
            const auto& children = o->children();
            for (size_t i = children.size(); i-- > 0;) stack_.push_back(children[i]);
        }
    };
    walk(runtime.persistentScene().rootObjects());
    for (engine::Scene* s : runtime.scenes()) walk(s->rootObjects());
}

}  // namespace bot
