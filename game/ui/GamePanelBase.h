#pragma once
// A panel that shows and hides itself (its own scene object).

#include "engine/core/Component.h"

class GamePanelBase : public engine::Component {
public:
    void show();
    void hide();
};
