#pragma once
// The vehicle's pick-up area (a trigger collider on this object): every collectable hair piece
// inside it is offered to the stack with Events::STACK_HAIR on each physics step, until the stack
// takes it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class GroundTouchCheck;

class CollectHair : public engine::Component {
public:
    // The GroundTouchCheck of the collider last examined.
    engine::Ref<GroundTouchCheck> groundTouch;

    void onTriggerStay(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<CollectHair>& t);
};
