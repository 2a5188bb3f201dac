/*
 * A click or setIsOn goes through setIsOnWithoutNotify, which stores the state and shows or hides
 * the graphic before onValueChanged is invoked, so listeners see the toggle already updated.
 */
#include "engine/ui/Toggle.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace engine {

Toggle::Toggle() = default;
Toggle::~Toggle() = default;

void Toggle::showState() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showState();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    setIsOnWithoutNotify(on);
    onValueChanged.invoke(isOn_);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    // Catches up a graphic assigned after the state was set, since showState skips a null graphic.
    showState();
}

void Toggle::reflect(TypeBuilder<Toggle>& t) {
    t.field("graphic", &Toggle::graphic)
        .property<bool>(
            "isOn", [](const Toggle& x) { return x.isOn(); },
            [](Toggle& x, const bool& v) { x.setIsOnWithoutNotify(v); })
        .field("onValueChanged", &Toggle::onValueChanged);
}

ENGINE_TYPE(Toggle, Selectable)

}  // namespace engine
