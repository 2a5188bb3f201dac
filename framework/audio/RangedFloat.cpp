/*
 * Draws random values from a float range and registers its two ends as fields.
 */
#include "framework/audio/RangedFloat.h"

#include "engine/platform/Random.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace Telvo {

float RangedFloat::random() const {
    // Ordering the ends lets a range authored as 1.5 to 1 work like 1 to 1.5.
    return engine::CosmeticRandom::range(std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void RangedFloat::reflect(engine::TypeBuilder<RangedFloat>& t) {
    t.field("minValue", &RangedFloat::minValue).field("maxValue", &RangedFloat::maxValue);
}

ENGINE_STRUCT(RangedFloat)

}  // namespace Telvo
