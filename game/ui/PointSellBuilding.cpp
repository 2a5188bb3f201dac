/*
 * Turns an arrow beside the player toward a target that is off screen. Reports only store their
 * input; update() then picks the target, tests it against the screen and shows or hides the arrow.
 * The target is either a goal handed in directly or the nearest shop from a list kept per runtime,
 * which shops join and leave themselves.
 */
#include "game/ui/PointSellBuilding.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <limits>

namespace {
// The shops that have announced themselves, in the order they did.
class SellBuildingList : public engine::RuntimeModule {
public:
    std::vector<engine::Ref<engine::Component>> shops;
};

// Null when no runtime is current, which lets shops register or leave at such a time without
// effect.
SellBuildingList* listOrNull() {
    engine::Runtime* rt = engine::Runtime::currentOrNull();
    return rt ? &rt->module<SellBuildingList>() : nullptr;
}
}  // namespace

void PointSellBuilding::addSellBuilding(engine::Component& shop) {
    if (SellBuildingList* l = listOrNull()) l->shops.emplace_back(&shop);
}

// Also drops references whose shop is already gone, so the list does not collect dead entries.
void PointSellBuilding::removeSellBuilding(engine::Component& shop) {
    SellBuildingList* l = listOrNull();
    if (!l) return;
    std::erase_if(l->shops, [&](const engine::Ref<engine::Component>& r) { return !r || r.get() == &shop; });
}

// The shop list is rebuilt on each report that asks for pointing, so shops switched on or off
// since the last one are taken into account. A false report leaves the old list in place, as
// update() does not read it then.
void PointSellBuilding::Show(engine::Vector3 player, bool point) {
    playerPos = player;
    pointSellPoint = point;
    if (!point) return;
    sellBuildings.clear();
    if (SellBuildingList* l = listOrNull())
        for (const auto& shop : l->shops)
            if (engine::Component* c = shop.get(); c && c->sceneObject().activeInHierarchy())
                sellBuildings.emplace_back(&c->transform());
}

void PointSellBuilding::ShowGoal(engine::Vector3 player, const std::optional<engine::Vector3>& goal) {
    playerPos = player;
    goalGiven_ = true;
    goal_ = goal;
}

void PointSellBuilding::update() {
    engine::SceneObject* arrow =
        transform().childCount() > 0 ? &transform().getChild(0)->sceneObject() : nullptr;
    pointing_ = false;
    // Once a goal has been reported, pointSellPoint no longer matters: an empty goal hides the
    // arrow even while it is true.
    if (goalGiven_ ? !goal_.has_value() : !pointSellPoint) {
        if (arrow) arrow->setActive(false);
        return;
    }
    // The arrow is a child of this object, so moving the object carries it along.
    transform().setPosition(playerPos);

    if (goalGiven_) {
        targetPosition = *goal_;
    } else {
        float best = std::numeric_limits<float>::infinity();
        for (const auto& shop : sellBuildings) {
            const engine::Transform* t = shop.get();
            if (!t) continue;
            const float d = engine::math::distance(t->position(), playerPos);
            if (d < best) {  // on equal distances the earlier shop stays
                best = d;
                targetPosition = t->position();
            }
        }
    }

    bool offScreen = false;
    if (const engine::Camera* cam = engine::Camera::main()) {
        const engine::Vector3 s = cam->worldToScreenPoint(targetPosition);
        const float w = static_cast<float>(engine::Screen::width());
        const float h = static_cast<float>(engine::Screen::height());
        // On a screen 1080 wide, x from 51 to 1029 is inside, while 50 and 1030 already count as
        // off screen. Without a main camera the arrow stays hidden.
        offScreen = s.x <= kScreenMargin || s.y <= kScreenMargin || s.x >= w - kScreenMargin ||
                    s.y >= h - kScreenMargin;
    }
    if (arrow) arrow->setActive(offScreen);
    pointing_ = offScreen;
    if (!offScreen) return;
    // Aiming at the target's x and z but at the pointer's own height keeps the arrow level.
    if (engine::Transform* p = pointer.get())
        p->lookAt(engine::Vector3{targetPosition.x, p->position().y, targetPosition.z});
}

void PointSellBuilding::reflect(engine::TypeBuilder<PointSellBuilding>& t) {
    t.field("targetPosition", &PointSellBuilding::targetPosition)
        .field("pointSellPoint", &PointSellBuilding::pointSellPoint)
        .field("sellBuildings", &PointSellBuilding::sellBuildings)
        .field("playerPos", &PointSellBuilding::playerPos)
        .field("pointer", &PointSellBuilding::pointer);
}

ENGINE_TYPE(PointSellBuilding, engine::Component)
