#pragma once
// The persistent state of one gear kind; defaultGear is a second asset of the kind holding its
// factory values, read when the game is reset.

#include "engine/core/Ref.h"
#include "framework/persistence/BaseScriptableObject.h"
#include "game/economy/PlayerGears.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class GearData : public Telvo::BaseScriptableObject {
public:
    PlayerGears gears;
    engine::Ref<GearData> defaultGear;

    // Level 0; the maximum (and, for the carriage, the gain per level) from defaultGear.
    void reset() override;

    static void reflect(engine::TypeBuilder<GearData>& t);
};
