#pragma once
// One pointer (a finger, or the mouse as finger 0) as the event system tracks it from press to
// release. Positions are screen pixels, origin bottom left. Object fields are weak: they read
// empty once the object is destroyed.

#include "engine/math/Math.h"
#include "engine/ui/BaseEventData.h"

#include <vector>

namespace engine {

class Graphic;

// The graphic a pointer position falls on.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;
    Vector3 worldPosition{0};
    Vector2 screenPosition{0};
    // Place in the drawing order counted from the top (0 = topmost hit).
    int index = 0;

    [[nodiscard]] bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

class PointerEventData : public BaseEventData {
public:
    int pointerId = 0;
    Vector2 position{0};
    // Movement since the previous event of this pointer.
    Vector2 delta{0};
    Vector2 pressPosition{0};

    // The topmost graphic under the pointer now, and when it went down.
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    // The object under the pointer that got the enter event, and all the objects that were entered.
    Ref<SceneObject> pointerEnter;
    std::vector<Ref<SceneObject>> hovered;
    // The object that handled the press (or would handle the click), and the object hit.
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> rawPointerPress;
    // What this pointer pressed the time before.
    Ref<SceneObject> lastPress;
    // The object that receives drag events.
    Ref<SceneObject> pointerDrag;

    bool eligibleForClick = false;
    bool dragging = false;
    // Handlers of the potential-drag event may clear it so that dragging starts with any movement.
    bool useDragThreshold = true;
    // 2 for the second of two quick presses on the same object, and so on.
    int clickCount = 0;
    // Unscaled time of the last press.
    double clickTime = 0;

    [[nodiscard]] bool isPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    [[nodiscard]] PointerEventData* asPointer() noexcept override { return this; }
};

}  // namespace engine
