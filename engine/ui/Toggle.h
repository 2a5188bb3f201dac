#pragma once
// An on/off control: a click flips it, its check graphic is shown only while it is on, and
// onValueChanged receives the new state.

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle();
    ~Toggle() override;

    // The check mark, enabled while on.
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    [[nodiscard]] bool isOn() const noexcept { return isOn_; }
    // Sends onValueChanged when the state changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void onPointerClick(PointerEventData& e) override;
    void onEnable() override;

    static void reflect(TypeBuilder<Toggle>& t);

private:
    void showState();
    bool isOn_ = true;
};

}  // namespace engine
