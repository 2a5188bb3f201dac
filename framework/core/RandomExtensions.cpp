/*
 * Draws through engine::Random::range, adapting the bounds for whole numbers, where the upper end
 * is left out.
 */
#include "framework/core/RandomExtensions.h"

#include "engine/platform/Random.h"

#include <algorithm>

namespace Telvo {

float RandomExtensions::randomBetweenXY(const engine::Vector2& v) { return engine::Random::range(v.x, v.y); }

int RandomExtensions::randomBetweenXYInt(const engine::Vector2& v) {
    const int lo = static_cast<int>(v.x);
    const int hi = static_cast<int>(v.y);
    // Reversed bounds are sorted first: (5, 2.9) becomes range(2, 6), giving 2 to 5.
    return engine::Random::range(std::min(lo, hi), std::max(lo, hi) + 1);
}

int RandomExtensions::randomIndex(int count) { return engine::Random::range(0, count); }

}  // namespace Telvo
