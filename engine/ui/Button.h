#pragma once
// A control that runs its click listeners when it is pressed and released (a click), as long
// as it is interactable.

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Button();
    ~Button() override;

    UIEvent<> onClick;

    // Clicks the button as a pointer would; nothing happens when it is not interactable.
    void click();

    void onPointerClick(PointerEventData& e) override;

    static void reflect(TypeBuilder<Button>& t);
};

}  // namespace engine
