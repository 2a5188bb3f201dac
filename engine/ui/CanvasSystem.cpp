/*
 * Keeps the lists of enabled canvases and layout groups, lays them out, and derives the drawing
 * order from the canvases. An update sets scale factors and screen sizes before it runs the layout
 * groups, so the groups work with current canvas rectangles. For drawing, the canvases that sort
 * on their own are ordered first, and then each one's subtree is walked for graphics. Both lists
 * hold Refs, and empty ones are pruned on adding and updating.
 */
#include "engine/ui/CanvasSystem.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"

#include <algorithm>

namespace engine {

namespace {

// Position of an object in the runtime's hierarchy order: scene, root index, sibling indices.
std::vector<int> hierarchyKey(const SceneObject& obj) {
    // Indices are gathered from the object upwards and then reversed, so that comparison starts at
    // the scene. Sibling index 2 under root index 1 in the first listed scene gives {1, 1, 2}.
    std::vector<int> key;
    for (const SceneObject* o = &obj; o; o = o->parent()) key.push_back(o->transform().siblingIndex());
    int sceneIndex = 0;
    if (Runtime* rt = Runtime::currentOrNull()) {
        const Scene* s = obj.scene();
        if (s == &rt->persistentScene())
            sceneIndex = 0;
        else {
            const auto& list = rt->scenes();
            auto it = std::find(list.begin(), list.end(), s);
            // Listed scenes count from 1, since 0 is the persistent scene. A scene not in the list
            // sorts after them: with two listed scenes it gets 3.
            sceneIndex = it == list.end() ? static_cast<int>(list.size()) + 1
                                          : static_cast<int>(it - list.begin()) + 1;
        }
    }
    key.push_back(sceneIndex);
    std::reverse(key.begin(), key.end());
    return key;
}

int depthOf(const SceneObject& obj) {
    int d = 0;
    for (const SceneObject* o = obj.parent(); o; o = o->parent()) ++d;
    return d;
}

template <class T>
void prune(std::vector<Ref<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
}

bool hasDisabledOrSortingCanvas(const SceneObject& obj, const Canvas* root) {
    for (Canvas* c : obj.getComponents<Canvas>()) {
        if (c == root) continue;
        // Either case ends the enclosing canvas's walk at this object. A canvas that sorts on its
        // own is collected in its own turn, and going on here would list its graphics twice.
        if (!c->enabled() || c->isSortingRoot()) return true;
    }
    return false;
}

void collect(const SceneObject& obj, Canvas* canvas, std::vector<CanvasSystem::DrawEntry>& out) {
    if (!obj.activeInHierarchy()) return;
    // The starting object is exempt, so a second canvas on it cannot cut the walk off at once.
    if (&obj != &canvas->sceneObject() && hasDisabledOrSortingCanvas(obj, canvas)) return;
    // Taking an object's own graphics before its children puts parents beneath their children when
    // drawn.
    for (Graphic* g : obj.getComponents<Graphic>())
        if (g->enabled()) out.push_back({canvas, g});
    for (SceneObject* c : obj.children()) collect(*c, canvas, out);
}

}  // namespace

CanvasSystem& CanvasSystem::current() { return Runtime::current().module<CanvasSystem>(); }

void CanvasSystem::add(Canvas& canvas) {
    // Dropping empty entries first keeps the list from growing with dead canvases; a canvas
    // already listed is not added again.
    prune(canvases_);
    for (auto& r : canvases_)
        if (r.get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void CanvasSystem::remove(Canvas& canvas) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& r) { return !r || r.get() == &canvas; }),
                    canvases_.end());
}

void CanvasSystem::add(HorizontalLayoutGroup& group) {
    prune(groups_);
    for (auto& r : groups_)
        if (r.get() == &group) return;
    groups_.emplace_back(&group);
}

void CanvasSystem::remove(HorizontalLayoutGroup& group) {
    groups_.erase(
        std::remove_if(groups_.begin(), groups_.end(),
                       [&](const Ref<HorizontalLayoutGroup>& r) { return !r || r.get() == &group; }),
        groups_.end());
}

void CanvasSystem::update() {
    // A layout group's change can re-enter through a handler that forces an update.
    if (updating_) return;
    updating_ = true;
    // Clears the flag on every way out, exceptions included. If it stayed set, each later update
    // would return at once.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updating_};

    prune(canvases_);
    // The loop runs over a copy, so it stays valid if a canvas is added or removed while the
    // canvases are being refreshed.
    const std::vector<Ref<Canvas>> canvases = canvases_;
    for (const Ref<Canvas>& r : canvases) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        // Scalers come before the refresh, which divides the screen size by the factor they set.
        for (CanvasScaler* s : c->getComponents<CanvasScaler>())
            if (s->isActiveAndEnabled()) s->apply();
        c->refresh();
    }

    prune(groups_);
    std::vector<std::pair<int, HorizontalLayoutGroup*>> groups;
    for (const Ref<HorizontalLayoutGroup>& r : groups_)
        if (r && r->isActiveAndEnabled()) groups.emplace_back(depthOf(r->sceneObject()), r.get());
    // Sorting by depth lays out an outer group before the groups nested in it, and the stable sort
    // keeps groups of equal depth in the order they were added.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Refs replace the raw pointers because laying out one group can run handlers that destroy or
    // disable another. Each group is therefore checked again just before its turn.
    std::vector<Ref<HorizontalLayoutGroup>> live;
    live.reserve(groups.size());
    for (auto& g : groups) live.emplace_back(g.second);
    for (auto& g : live)
        if (g && g->isActiveAndEnabled()) g->layoutNow();
}

std::vector<Canvas*> CanvasSystem::sortedCanvases() const {
    struct Item {
        Canvas* canvas;
        bool overlay;
        int order;
        std::vector<int> key;
    };
    std::vector<Item> items;
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled() || !c->isSortingRoot()) continue;
        // The canvas's own sortingOrder is the right one here, as only sorting roots get this far.
        // The mode comes from the root, so an overriding canvas inside an overlay canvas also
        // counts as overlay.
        items.push_back({c, c->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay, c->sortingOrder,
                         hierarchyKey(c->sceneObject())});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // World-space canvases go first in the list, which draws them beneath the overlay ones
        // whatever their sortingOrder.
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.order != b.order) return a.order < b.order;
        // Keys compare element by element and a shorter prefix comes first, so a canvas at {1, 0}
        // precedes one below it at {1, 0, 2}.
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    out.reserve(items.size());
    for (auto& i : items) out.push_back(i.canvas);
    return out;
}

std::vector<CanvasSystem::DrawEntry> CanvasSystem::drawList() const {
    std::vector<DrawEntry> out;
    for (Canvas* c : sortedCanvases()) collect(c->sceneObject(), c, out);
    return out;
}

}  // namespace engine
