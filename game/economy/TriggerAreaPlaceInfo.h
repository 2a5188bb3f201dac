#pragma once
// The side of its piece that a trigger area (and the pay point on it) stands on.

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

enum class TriggerAreaPlace : std::int32_t {
    front = 0,  // +Z side
    right = 1,  // +X side
    back = 2,   // -Z side
    left = 3,   // -X side
};

class TriggerAreaPlaceInfo : public engine::Component {
public:
    TriggerAreaPlace place = TriggerAreaPlace::front;

    static void reflect(engine::TypeBuilder<TriggerAreaPlaceInfo>& t);
};
