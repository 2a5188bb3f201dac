/*
 * Combines the settings of the groups on an object and its ancestors afresh on each query. One
 * upward walk serves all three queries, which differ in what they gather and when they stop it.
 * Where no group counts, alpha is 1 and both switches are on.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

CanvasGroup::CanvasGroup() = default;
CanvasGroup::~CanvasGroup() = default;

namespace {
// Calls fn for each counting group from `obj` upwards; fn returns false to stop.
template <class F>
void forGroups(const SceneObject& obj, F&& fn) {
    for (const SceneObject* o = &obj; o; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->getComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!fn(*g)) return;
            if (g->ignoreParentGroups) stop = true;
        }
        // Checked after the whole object, so its other groups still count and just the ancestors
        // are cut off.
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::alphaOf(const SceneObject& obj) {
    float a = 1.0f;
    forGroups(obj, [&](CanvasGroup& g) {
        // Each alpha is clamped before multiplying, so a 2 cannot make up for a 0.5 elsewhere.
        a *= math::clamp01(g.alpha);
        return true;
    });
    return a;
}

bool CanvasGroup::interactableAt(const SceneObject& obj) {
    bool on = true;
    forGroups(obj, [&](CanvasGroup& g) {
        // Plain assignment is enough for an "and", because the first false ends the walk.
        on = g.interactable;
        return on;
    });
    return on;
}

bool CanvasGroup::blocksRaycastsAt(const SceneObject& obj) {
    bool on = true;
    forGroups(obj, [&](CanvasGroup& g) {
        on = g.blocksRaycasts;
        return on;
    });
    return on;
}

void CanvasGroup::reflect(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

ENGINE_TYPE(CanvasGroup, Component)

}  // namespace engine
