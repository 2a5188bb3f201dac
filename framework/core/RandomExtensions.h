#pragma once
// Random picks drawn from the engine's random numbers of the current runtime (seeded runs repeat).

#include "engine/math/Math.h"

#include <cstddef>
#include <iterator>
#include <stdexcept>

namespace Telvo {

class RandomExtensions {
public:
    // The element at a uniformly random index 0..size-1. Throws std::logic_error when empty.
    template <class Collection>
    [[nodiscard]] static auto& getRandomElement(Collection& collection) {
        const auto count = static_cast<int>(std::size(collection));
        if (count <= 0)
            throw std::logic_error("[RandomExtensions::getRandomElement] the collection is empty");
        return *std::next(std::begin(collection), randomIndex(count));
    }
    // A random float between v.x and v.y, both included.
    [[nodiscard]] static float randomBetweenXY(const engine::Vector2& v);
    // A random integer from v.x to v.y (both truncated toward zero), both included.
    [[nodiscard]] static int randomBetweenXYInt(const engine::Vector2& v);

private:
    [[nodiscard]] static int randomIndex(int count);
};

}  // namespace Telvo
