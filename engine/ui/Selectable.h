#pragma once
// Base of the controls that respond to pointers (buttons, toggles, sliders, dropdowns): the
// interactable switch, the graphic they tint and the tint of each state. A control is
// interactable when its own switch is on and every canvas group above allows interaction;
// pressing an interactable control selects it in the event system.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

template <class T>
class TypeBuilder;
class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition { None = 0, ColorTint = 1 };

// The tint of each state, multiplied over the target graphic's colour.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1.0f;
    // Seconds (unscaled) to blend from one state's tint to the next.
    float fadeDuration = 0.1f;

    static void reflect(TypeBuilder<ColorBlock>& t);
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    Selectable();
    ~Selectable() override;

    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    // The graphic that shows the state; a graphic on the same object when left empty.
    Ref<Graphic> targetGraphic;

    // Own switch, canvas groups, and active and enabled.
    [[nodiscard]] bool isInteractable() const;
    [[nodiscard]] SelectionState currentSelectionState() const;
    [[nodiscard]] bool isPressed() const noexcept { return pressed_; }
    [[nodiscard]] bool isHovered() const noexcept { return hovered_; }
    // Makes this the event system's selected object.
    void select();

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    // Follows the state's tint (states can change without an event: a canvas group, the switch).
    void update() override;

    static void reflect(TypeBuilder<Selectable>& t);

protected:
    [[nodiscard]] Color tintFor(SelectionState s) const;
    // Sets the target graphic's tint to the current state's at once.
    void snapTint();

private:
    bool pressed_ = false;
    bool hovered_ = false;
    SelectionState shown_ = SelectionState::Normal;
    Color fadeFrom_{1, 1, 1, 1};
    float fadeElapsed_ = 0;
};

}  // namespace engine
