#pragma once
// Physics layers of the game: three ray-cast bit masks and the layer numbers, and which layers
// the physics world lets meet.

#include <cstdint>

class LayerMasks {
public:
    // Bit masks for ray casts.
    static constexpr std::int32_t PLAYER = 512;     // bit 9
    static constexpr std::int32_t TERRAIN = 16384;  // bit 14: the ground under the vehicle and the map pieces
    static constexpr std::int32_t BORDER = 8192;    // bit 13
    // Layer numbers, compared with a scene object's layer.
    static constexpr std::int32_t VEHICLE = 9;  // the vehicle's own trigger (the bit of PLAYER)
    static constexpr std::int32_t SAW = 10;     // the vehicle's cutting blade
    static constexpr std::int32_t PICKUP = 11;  // the vehicle's pick-up area (CollectHair)
    static constexpr std::int32_t DROPEDHAIR = 12;
    static constexpr std::int32_t WALL = 13;    // the walls of trigger zones (the bit of BORDER)
    static constexpr std::int32_t GROUND = 14;  // dropped hair becomes collectable after touching it
    static constexpr std::int32_t TUFT = 15;    // hair tufts (HairCut's trigger)
    // The water layer; dropped hair that touches it is destroyed.
    static constexpr std::int32_t WATER = 4;

    // Sets the pairs of layers that never meet in the running physics world. Each of them is a
    // pair whose contacts nobody acts on, tested every step for nothing: the vehicle's trigger,
    // blade and pick-up area against the ground, the water and the walls (the vehicle is kept on
    // the ground and off the walls by its ray casts, and none of them is a barrier), the pick-up area against the tufts (it collects dropped hair
    // only) and dropped hair against the tufts (a tuft is cut by the blade, held by the vehicle).
    // Dropped hair still lands on the ground, on other pieces and in the water, and the pick-up
    // area still meets dropped hair and everything on the default layer (barriers among them).
    static void applyCollisionMatrix();
};
