/*
 * Turns off contact for eleven layer pairs, leaving pairs outside the table as they were.
 */
#include "game/flow/LayerMasks.h"

#include "engine/physics/Physics.h"

void LayerMasks::applyCollisionMatrix() {
    struct Pair {
        int a, b;
    };
    // Pairs hold layer numbers, not the ray-cast bit masks.
    static constexpr Pair kNeverMeet[] = {
        {VEHICLE, GROUND}, {VEHICLE, WATER}, {VEHICLE, WALL}, {SAW, GROUND},  {SAW, WATER},
        {SAW, WALL},       {PICKUP, GROUND}, {PICKUP, WATER}, {PICKUP, WALL}, {PICKUP, TUFT},
        {DROPEDHAIR, TUFT},
    };
    for (const Pair& p : kNeverMeet) engine::Physics::ignoreLayerCollision(p.a, p.b, true);
}
