#pragma once
// The root of a tree of UI elements. A root canvas in screen-space overlay mode covers the whole
// screen: its rectangle is the screen size divided by the scale factor (set by a CanvasScaler),
// and its world space is screen pixels, origin bottom left. A world-space canvas is an ordinary
// rectangle placed in the scene and seen through a camera.
//
// Drawing order (and so the order of pointer hits, topmost first): overlay canvases above
// world-space ones, then by sortingOrder, then by hierarchy order; inside a canvas, parents before
// children and earlier siblings before later ones. A canvas below another canvas draws as part of
// it unless it overrides the sorting.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

template <class T>
class TypeBuilder;
class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 1 };

class Canvas : public Component {
public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Higher draws later (on top). Used by root canvases and by nested ones with overrideSorting.
    int sortingOrder = 0;
    bool overrideSorting = false;
    // World-space canvases: the camera pointer positions are cast from (the main camera when empty).
    Ref<Camera> worldCamera;

    [[nodiscard]] RectTransform* rectTransform() const;
    // No enabled canvas above it.
    [[nodiscard]] bool isRootCanvas() const;
    [[nodiscard]] Canvas* rootCanvas() const;
    // Whether it is drawn and sorted as a canvas of its own (a root, or overriding the sorting).
    [[nodiscard]] bool isSortingRoot() const { return isRootCanvas() || overrideSorting; }
    // Sorting order in effect: its own when it sorts on its own, else that of the canvas it draws with.
    [[nodiscard]] int effectiveSortingOrder() const;
    // The root canvas's mode decides how pointer positions reach the canvas.
    [[nodiscard]] RenderMode effectiveRenderMode() const;
    // The camera pointer rays come from: nullptr for overlay canvases.
    [[nodiscard]] const Camera* eventCamera() const;

    // Canvas units per screen pixel inverse: a root overlay canvas is drawn scaled by it.
    [[nodiscard]] float scaleFactor() const;
    // Values below 0.0001 are raised to it. A CanvasScaler on the canvas sets this every update.
    void setScaleFactor(float factor);

    // Sizes a root overlay canvas to the screen now (the canvas update does it every frame).
    void refresh();

    // The nearest enabled canvas at or above `obj`, or nullptr.
    [[nodiscard]] static Canvas* findFor(const SceneObject& obj);

    // Lays out every canvas now: screen size, scale factors and layout groups.
    static void forceUpdateCanvases();
    // The screen size in pixels.
    [[nodiscard]] static Vector2 screenSize();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Canvas>& t);

private:
    float scaleFactor_ = 1.0f;
};

}  // namespace engine
