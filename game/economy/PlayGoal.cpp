/*
 * Gathers the scene's shops, building sites and pay points into three lists, then each frame picks
 * at most one of them as the goal and passes it to the view and the pointer. A full gathering
 * happens at start and again when the refresh time has run out, while the choice reads the live
 * state of the listed places every frame. The lists therefore hold places that cannot be chosen at
 * the moment, and the filtering is left to the choice. What the vehicle's stack holds decides
 * which lists are looked at.
 */
#include "game/economy/PlayGoal.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/cameras/GoalFraming.h"
#include "game/economy/BarberShopController.h"
#include "game/economy/BodyPartInfo.h"
#include "game/economy/BuildController.h"
#include "game/economy/PieceController.h"
#include "game/flow/GameManager.h"
#include "game/harvest/StackController.h"
#include "game/ui/PointSellBuilding.h"

#include <cmath>
#include <limits>
#include <typeinfo>

using engine::Vector3;

namespace {

// The place's trigger zone (the place itself when it has none).
engine::Bounds zoneOf(const engine::Component& c, const engine::Collider* col) {
    // Only a trigger collider counts as the zone. With a solid one, or none, a box of size 3 on
    // each axis around the place's position stands in, so a goal has a usable extent either way.
    if (col && col->isTrigger()) return col->bounds();
    return engine::Bounds(c.transform().position(), Vector3(3.0f));
}

// Height is left out: a place 3 away in X and 4 away in Z is at distance 5, however high it lies.
float groundDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// `best` and `bestDistance` carry over from one call to the next, so several lists compete for one
// goal. If nothing passes the tests, both stay as they were.
template <class T, class Wanted>
void nearest(const std::vector<PlayGoal::Place<T>>& list, const Vector3& from, PlayGoal::Kind kind, Wanted wanted,
             PlayGoal::Goal& best, float& bestDistance) {
    for (const PlayGoal::Place<T>& entry : list) {
        const T* c = entry.place.get();
        const engine::Collider* zone = entry.zone.get();
        // Tested on every call because the lists also hold inactive places, and one may have been
        // destroyed, switched on or switched off since the gathering.
        if (!c || !c->enabled() || !c->sceneObject().activeInHierarchy() || !wanted(*c, zone)) continue;
        const engine::Bounds bounds = zoneOf(*c, zone);
        const float d = groundDistance(bounds.center, from);
        if (d < bestDistance) {  // on equal distances the one found first stays
            bestDistance = d;
            best = {kind, bounds};
        }
    }
}

}  // namespace

void PlayGoal::start() {
    if (!framing) framing.reset(engine::findObjectOfType<GoalFraming>());
    if (!pointer) pointer.reset(engine::findObjectOfType<PointSellBuilding>());
    gather();
}

void PlayGoal::gather() {
    // Each gathering builds the lists anew; without clearing, every place would be listed again on
    // each refresh.
    shops_.clear();
    sites_.clear();
    payPoints_.clear();
    // One walk over every object, the inactive ones too; a component's kind is found once per
    // class (a cast per component and object would cost more than the rest of the frame).
    engine::Runtime::current().forEachObject(
        [this](engine::SceneObject& o) {
            for (const auto& owned : o.components()) {
                if (!owned || owned->isDestroyed()) continue;
                engine::Component& c = *owned;
                const Kind kind = kindOf(c);
                if (kind == Kind::None) continue;
                const engine::Ref<engine::Collider> zone(o.getComponent<engine::Collider>());
                // The static casts rest on kindOf, which has already established the class with a
                // dynamic_cast.
                if (kind == Kind::Shop) shops_.push_back({static_cast<BarberShopController*>(&c), zone});
                if (kind == Kind::BuildingSite) sites_.push_back({static_cast<BuildController*>(&c), zone});
                if (kind == Kind::PayPoint) payPoints_.push_back({static_cast<PieceController*>(&c), zone});
            }
            return true;
        },
        true);
    if (engine::Transform* v = vehicle.get()) stack_.reset(v->sceneObject().getComponentInChildren<StackController>());
    sinceGather_ = 0;
    gathered_ = true;
}

// Classes that are none of the three are remembered too, as None, so the casts are not repeated
// for them. A derived class gets its own entry with the kind of its base.
PlayGoal::Kind PlayGoal::kindOf(const engine::Component& c) {
    const std::type_info* type = &typeid(c);
    for (const auto& [known, kind] : kinds_)
        if (known == type) return kind;
    const Kind kind = dynamic_cast<const BarberShopController*>(&c) ? Kind::Shop
                      : dynamic_cast<const BuildController*>(&c)    ? Kind::BuildingSite
                      : dynamic_cast<const PieceController*>(&c)    ? Kind::PayPoint
                                                                    : Kind::None;
    kinds_.emplace_back(type, kind);
    return kind;
}

PlayGoal::Goal PlayGoal::choose() {
    Goal best;
    const engine::Transform* v = vehicle.get();
    if (!v) return best;
    const Vector3 at = v->position();
    float bestDistance = std::numeric_limits<float>::infinity();
    const StackController* stack = stack_.get();
    // With a load on the stack the choice ends here, even when no shop or site qualifies: pay
    // points are not offered until the stack is empty. Shops are searched first, so a site at
    // exactly the same distance does not replace a shop.
    if (stack && stack->currentCapacity > 0) {
        nearest(shops_, at, Kind::Shop, [](const BarberShopController&, const engine::Collider*) { return true; }, best, bestDistance);
        nearest(sites_, at, Kind::BuildingSite,
                [](const BuildController& b, const engine::Collider*) { return b.buildingInfo.buildingCurrentCost > 0; }, best, bestDistance);
        return best;
    }
    const GameManager* gm = GameManager::instance();
    const std::int32_t balance = gm ? gm->currentCoin : 0;
    if (balance <= 0) return best;
    nearest(payPoints_, at, Kind::PayPoint,
            [balance](const PieceController& p, const engine::Collider* zone) {
                const BodyPartInfo* part = p.bodyPart.get();
                // With a balance of 50, a part costing 50 qualifies and one costing 51 does not; a
                // cost of 0 is left out as well. Unlike shops and sites, a pay point needs an
                // enabled collider of its own.
                return !p.pieceOpened && part && part->cost > 0 && part->cost <= balance && zone && zone->enabled();
            },
            best, bestDistance);
    return best;
}

void PlayGoal::update() {
    // Unscaled time keeps the refresh running when the game's time scale is zero.
    sinceGather_ += engine::Time::unscaledDeltaTime();
    if (!gathered_ || sinceGather_ >= kRefreshSeconds) gather();
    current_ = choose();
    const bool any = current_.kind != Kind::None;
    if (GoalFraming* f = framing.get()) {
        if (any)
            f->setGoal(current_.zone);
        else
            f->clearGoal();
    }
    if (PointSellBuilding* p = pointer.get()) {
        const engine::Transform* v = vehicle.get();
        // Called without a goal as well, so that the pointer learns there is none. The zero
        // position is passed only together with an empty goal, since choose finds nothing without
        // a vehicle.
        p->ShowGoal(v ? v->position() : Vector3(0), any ? std::optional<Vector3>(current_.zone.center) : std::nullopt);
    }
}

void PlayGoal::reflect(engine::TypeBuilder<PlayGoal>& t) {
    t.field("vehicle", &PlayGoal::vehicle).field("framing", &PlayGoal::framing).field("pointer", &PlayGoal::pointer);
}

ENGINE_TYPE(PlayGoal, engine::Component)
