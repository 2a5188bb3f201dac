#pragma once
// Turns pointers into UI events. Each frame, after the input module, it reads the touches of
// engine::Input (the mouse arrives as finger 0) and, for each, finds the topmost graphic under
// it in drawing order and sends enter / exit, down, up, click, and begin-drag / drag / end-drag to
// the handler interfaces (EventHandlers.h) of the object hit or its nearest ancestor that handles
// the event. Backends and tests can also feed pointers directly with injectPointer.
//
// Hits skip graphics that are not raycast targets, lie under a canvas group that does not block
// raycasts, or are inactive or disabled. A click is a press and a release whose click handler is
// the same object; a drag starts once the pointer has moved pixelDragThreshold pixels from where
// it went down (a press on a drag handler that starts dragging cancels the click on another
// object). The selected object changes when a selectable is pressed, and is cleared by a press
// on anything that is not selectable.

#include "engine/core/Runtime.h"
#include "engine/ui/PointerEventData.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {

class EventSystem : public RuntimeModule {
public:
    EventSystem();
    ~EventSystem() override;

    // The event system of the current runtime.
    [[nodiscard]] static EventSystem& current();

    // Movement in pixels before a press becomes a drag.
    int pixelDragThreshold = 10;
    // A second press on the same object within this many seconds counts as a further click.
    double multiClickSeconds = 0.3;
    // When off, pointers are ignored (pressed objects still receive their up and end-drag).
    bool enabled = true;

    // Feeds one pointer event now. `pointerId` is the finger (0 for the mouse); `position` in
    // screen pixels, origin bottom left.
    void injectPointer(int pointerId, const Vector2& position, PointerPhase phase);

    // Graphics under a screen position, topmost first.
    [[nodiscard]] std::vector<RaycastResult> raycastAll(const Vector2& screen) const;
    // Whether the pointer (held down now) is over a UI graphic.
    [[nodiscard]] bool isPointerOverUI(int pointerId = 0) const;
    // The state of a pointer that is down, or nullptr.
    [[nodiscard]] const PointerEventData* pointerData(int pointerId) const;

    [[nodiscard]] SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old object and selects the new one (either may be nullptr), sending the
    // deselect and select events. Selecting from inside a select or deselect handler is refused
    // with an error in the log.
    void setSelectedGameObject(SceneObject* obj, BaseEventData* eventData = nullptr);
    [[nodiscard]] bool alreadySelecting() const noexcept { return selecting_; }

    void onInput() override;
    // After the input module and the canvas update.
    [[nodiscard]] int order() const override { return 100; }

private:
    void press(PointerEventData& e, SceneObject* over);
    void release(PointerEventData& e, SceneObject* over, bool canceled);
    void drag(PointerEventData& e);
    void enterExit(PointerEventData& e, SceneObject* target);
    void deselectIfSelectionChanged(SceneObject* over, BaseEventData& e);

    // Shared so that an event keeps its data even if a handler ends the same pointer.
    std::map<int, std::shared_ptr<PointerEventData>> pointers_;
    struct LastPress {
        Ref<SceneObject> object;
        double time = 0;
        int count = 0;
    };
    std::map<int, LastPress> lastPress_;  // per pointer, kept across releases for multi-clicks
    std::vector<int> fromInput_;  // pointers fed by engine::Input, released when it stops reporting them
    Ref<SceneObject> selected_;
    bool selecting_ = false;
};

}  // namespace engine
