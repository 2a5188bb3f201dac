#pragma once
// A pointer arrow of the upgrade panel that bobs up and down for ever.

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class UpgradeUIArrow : public engine::Component {
public:
    float animSpeed = 1.0f;     // local units per second
    float animDistance = 10.0f;  // local units above the start position
    engine::Ease animEase = engine::Ease::InOutSine;

    void awake() override;

    static void reflect(engine::TypeBuilder<UpgradeUIArrow>& t);
};
