#pragma once
// On a hair piece thrown by a tuft: the piece becomes collectable 0.6 s after it first touches
// the ground (layer LayerMasks::GROUND), and is destroyed at once when it touches the water
// (layer LayerMasks::WATER). It also carries the identity of the one-shot tuft it came from.

#include "engine/core/Component.h"
#include "engine/core/RoutineSlots.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

class GroundTouchCheck : public engine::Component {
public:
    // The piece may be picked up.
    bool isTouchedGround = false;
    // The instance id of the one-shot tuft the piece came from; 0 for a regrowing tuft's piece.
    std::int32_t parentID = 0;

    static constexpr float kSettleSeconds = 0.6f;

    void onCollisionEnter(const engine::Collision& collision) override;

    static void reflect(engine::TypeBuilder<GroundTouchCheck>& t);

private:
    engine::Routine settle();

    engine::RoutineSlots slots_;
};
