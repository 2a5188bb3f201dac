/*
 * Works out which canvas governs an object by walking up its parents, and fits a root overlay
 * canvas to the screen. Ancestor canvases are looked up on each query and not cached, so moving an
 * object or disabling a canvas shows in the next answer. Enabling registers the canvas with
 * CanvasSystem, whose update keeps calling refresh; disabling takes it out again.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine {

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

namespace {
// The search begins at the parent, so other canvases on the same object do not count as above it.
Canvas* enabledCanvasAbove(const SceneObject& obj) {
    for (SceneObject* o = obj.parent(); o; o = o->parent())
        for (Canvas* c : o->getComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}
}  // namespace

bool Canvas::isRootCanvas() const { return enabledCanvasAbove(sceneObject()) == nullptr; }

// Climbs from canvas to canvas until none is above. A root returns itself, so the result is never
// null.
Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* up = enabledCanvasAbove(c->sceneObject())) c = up;
    return const_cast<Canvas*>(c);
}

Canvas* Canvas::findFor(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        for (Canvas* c : o->getComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

int Canvas::effectiveSortingOrder() const {
    // The search cannot come back null here: a canvas that is no sorting root has an enabled
    // canvas above it. A nested canvas with order 5 and no override, under a root with order 2,
    // yields 2.
    const Canvas* c = this;
    while (!c->isSortingRoot()) c = enabledCanvasAbove(c->sceneObject());
    return c->sortingOrder;
}

RenderMode Canvas::effectiveRenderMode() const { return rootCanvas()->renderMode; }

const Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    // Mode and camera are both the root's, so a worldCamera set on a nested canvas has no effect
    // here.
    if (Camera* cam = root->worldCamera.get()) return cam;
    return Camera::main();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return root == this ? scaleFactor_ : root->scaleFactor();
}

void Canvas::setScaleFactor(float factor) {
    // refresh divides the screen size by this factor, so it must stay above zero.
    factor = std::max(factor, 0.0001f);
    if (factor == scaleFactor_) return;
    scaleFactor_ = factor;
    refresh();
}

void Canvas::refresh() {
    if (renderMode != RenderMode::ScreenSpaceOverlay || !isActiveAndEnabled() || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vector2 screen = screenSize();
    const float s = scaleFactor_;
    rt->setAnchors(Vector2(0), Vector2(0));
    rt->setPivot(Vector2(0.5f));
    // A 1600 by 1200 screen at factor 2 gives an 800 by 600 rectangle, which the scale set below
    // stretches back to 1600 by 1200 pixels.
    rt->setSizeDelta(screen / s);
    if (math::angle(rt->rotation(), math::identity()) > 1e-3f) rt->setRotation(math::identity());
    const Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3(1);
    // Divides out the parent's scale so that the world scale comes to s: with a parent scale of 2
    // and s of 3, the local scale is 1.5. An axis whose parent scale is zero takes s itself,
    // avoiding a division by zero.
    const Vector3 wantedScale(parentScale.x != 0 ? s / parentScale.x : s,
                              parentScale.y != 0 ? s / parentScale.y : s,
                              parentScale.z != 0 ? s / parentScale.z : s);
    if (math::distance(rt->localScale(), wantedScale) > 1e-6f) rt->setLocalScale(wantedScale);
    // The pivot is in the middle, so placing it at the screen's centre puts the lower left corner
    // at the world origin.
    const Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
    if (math::distance(rt->position(), centre) > 1e-4f) rt->setPosition(centre);
}

void Canvas::forceUpdateCanvases() {
    if (Runtime* rt = Runtime::currentOrNull()) rt->module<CanvasSystem>().update();
}

Vector2 Canvas::screenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::awake() { RectTransform::ensure(sceneObject()); }

void Canvas::onEnable() {
    Runtime& rt = Runtime::current();
    rt.module<CanvasSystem>().add(*this);
    // Pointer input reaches canvases only through the event system: make sure it runs.
    (void)rt.module<EventSystem>();
    // Fits the canvas at once, without waiting for the next canvas update.
    refresh();
}

void Canvas::onDisable() {
    if (Runtime* rt = Runtime::currentOrNull()) rt->module<CanvasSystem>().remove(*this);
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    // Reflected writes of scaleFactor use the setter and so get its lower limit and refresh, while
    // reads give this canvas's own factor, not the root's.
    t.field("renderMode", &Canvas::renderMode)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting)
        .field("worldCamera", &Canvas::worldCamera)
        .property<float>(
            "scaleFactor", [](const Canvas& c) { return c.scaleFactor_; },
            [](Canvas& c, const float& f) { c.setScaleFactor(f); });
}

ENGINE_TYPE(Canvas, Component)
ENGINE_ENUM(RenderMode, RenderMode::ScreenSpaceOverlay, RenderMode::WorldSpace)

}  // namespace engine
