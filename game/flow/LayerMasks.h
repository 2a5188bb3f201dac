#pragma once
// Physics layers of the game: three ray-cast bit masks and three layer numbers.

#include <cstdint>

class LayerMasks {
public:
    // Bit masks for ray casts.
    static constexpr std::int32_t PLAYER = 512;     // bit 9
    static constexpr std::int32_t TERRAIN = 16384;  // bit 14: the ground under the vehicle and the map pieces
    static constexpr std::int32_t BORDER = 8192;    // bit 13
    // Layer numbers, compared with a scene object's layer.
    static constexpr std::int32_t SAW = 10;  // the vehicle's cutting blade
    static constexpr std::int32_t DROPEDHAIR = 12;
    static constexpr std::int32_t GROUND = 14;  // dropped hair becomes collectable after touching it
    // The water layer; dropped hair that touches it is destroyed.
    static constexpr std::int32_t WATER = 4;
};
