/*
 * Sends both pointer clicks and clicks made from code through the same interactable check before
 * any onClick listener runs.
 */
#include "engine/ui/Button.h"

#include "engine/reflect/TypeRegistry.h"

namespace engine {

Button::Button() = default;
Button::~Button() = default;

void Button::click() {
    if (!isInteractable()) return;
    onClick.invoke();
}

void Button::onPointerClick(PointerEventData&) { click(); }

void Button::reflect(TypeBuilder<Button>& t) { t.field("onClick", &Button::onClick); }

ENGINE_TYPE(Button, Selectable)

}  // namespace engine
