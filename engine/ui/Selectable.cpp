/*
 * Turns pointer events, selection and the interactable checks into one state, and shows that state
 * as a tint on the target graphic. The event handlers only set the pressed and hovered flags;
 * update() polls the state each frame and starts a fade when it differs from the one shown.
 * Enabling skips the fade through snapTint, and disabling clears the flags and the tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Selectable::Selectable() = default;
Selectable::~Selectable() = default;

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::interactableAt(sceneObject());
}

// The order of the tests is the priority: a selected control under the pointer shows Selected, not
// Highlighted, and a press shows over both.
SelectionState Selectable::currentSelectionState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (EventSystem::current().currentSelectedGameObject() == &sceneObject()) return SelectionState::Selected;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::select() {
    EventSystem& es = EventSystem::current();
    // Selecting from inside a selection change is dropped, not queued.
    if (es.alreadySelecting()) return;
    es.setSelectedGameObject(&sceneObject());
}

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable()) return;
    pressed_ = true;
    select();
}

// No interactable check here, so a control switched off while held still lets go of its press.
void Selectable::onPointerUp(PointerEventData&) { pressed_ = false; }
void Selectable::onPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::onPointerExit(PointerEventData&) { hovered_ = false; }
// Nothing to record: currentSelectionState asks the event system who is selected.
void Selectable::onSelect(BaseEventData&) {}
void Selectable::onDeselect(BaseEventData&) {}

Color Selectable::tintFor(SelectionState s) const {
    Color c;
    switch (s) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::snapTint() {
    shown_ = currentSelectionState();
    // Marks the fade as finished, so the next update() does not blend from an old colour.
    fadeElapsed_ = colors.fadeDuration;
    if (Graphic* g = targetGraphic.get(); g && transition == SelectableTransition::ColorTint)
        g->setTint(tintFor(shown_));
}

void Selectable::awake() {
    RectTransform::ensure(sceneObject());
    // A graphic assigned beforehand wins over the one on this object.
    if (!targetGraphic) targetGraphic.reset(getComponent<Graphic>());
}

void Selectable::onEnable() { snapTint(); }

void Selectable::onDisable() {
    // Cleared so that the control does not come back pressed or hovered when it is enabled again.
    pressed_ = false;
    hovered_ = false;
    if (Graphic* g = targetGraphic.get(); g && transition == SelectableTransition::ColorTint)
        g->setTint(Color::white());
}

void Selectable::update() {
    Graphic* g = targetGraphic.get();
    if (!g || transition != SelectableTransition::ColorTint) return;
    const SelectionState s = currentSelectionState();
    if (s != shown_) {
        // Starts from the tint on screen, so a state change in the middle of a fade does not jump.
        fadeFrom_ = g->tint();
        fadeElapsed_ = 0;
        shown_ = s;
    }
    const Color target = tintFor(shown_);
    // The target is set again on each idle frame, so edits to `colors` show without a state
    // change. A fade duration of 0 also ends here, in the frame of the change.
    if (fadeElapsed_ >= colors.fadeDuration) {
        g->setTint(target);
        return;
    }
    fadeElapsed_ += Time::unscaledDeltaTime();
    // 0.025 s into a fade of 0.1 s gives t = 0.25, a quarter of the way from fadeFrom_ to the
    // target.
    const float t = colors.fadeDuration > 0 ? fadeElapsed_ / colors.fadeDuration : 1.0f;
    g->setTint(Color::lerp(fadeFrom_, target, t));
}

void ColorBlock::reflect(TypeBuilder<ColorBlock>& t) {
    t.field("normalColor", &ColorBlock::normalColor)
        .field("highlightedColor", &ColorBlock::highlightedColor)
        .field("pressedColor", &ColorBlock::pressedColor)
        .field("selectedColor", &ColorBlock::selectedColor)
        .field("disabledColor", &ColorBlock::disabledColor)
        .field("colorMultiplier", &ColorBlock::colorMultiplier)
        .field("fadeDuration", &ColorBlock::fadeDuration);
}

void Selectable::reflect(TypeBuilder<Selectable>& t) {
    t.field("interactable", &Selectable::interactable)
        .field("transition", &Selectable::transition)
        .field("colors", &Selectable::colors)
        .field("targetGraphic", &Selectable::targetGraphic);
}

ENGINE_STRUCT(ColorBlock)
ENGINE_TYPE(Selectable, Component)
ENGINE_ENUM(SelectableTransition, SelectableTransition::None, SelectableTransition::ColorTint)

}  // namespace engine
