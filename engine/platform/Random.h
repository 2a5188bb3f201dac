#pragma once
// Random numbers of the current runtime: two generators per runtime (xorshift128), seeded from the
// system's entropy unless initState is called; equal seeds give equal sequences. Random is the
// gameplay stream; CosmeticRandom is a stream of its own for what only shows or sounds (loading
// bars, audio pickers, particles), so that a cosmetic change never shifts a replayed game.

#include "engine/math/Math.h"

#include <array>
#include <cstdint>

namespace engine {

class Random {
public:
    struct State {
        std::array<std::uint32_t, 4> s{};
        friend bool operator==(const State&, const State&) = default;
    };

    // Seeds both streams (the cosmetic one from the same seed, apart from this one).
    static void initState(int seed);
    // The whole generator state, to repeat a sequence later.
    [[nodiscard]] static State state();
    // Throws std::invalid_argument for the all-zero state, from which the generator never leaves.
    static void setState(const State& state);

    // Uniform in [0, 1], both ends included.
    [[nodiscard]] static float value();
    // Uniform in [min, maxExclusive); min when maxExclusive <= min.
    [[nodiscard]] static int range(int min, int maxExclusive);
    // Uniform in [min, maxInclusive].
    [[nodiscard]] static float range(float min, float maxInclusive);
    // Uniform over the disc / ball of radius 1.
    [[nodiscard]] static Vector2 insideUnitCircle();
    [[nodiscard]] static Vector3 insideUnitSphere();
    // Uniform over the sphere's surface (unit length).
    [[nodiscard]] static Vector3 onUnitSphere();
    // Uniformly distributed rotation.
    [[nodiscard]] static Quaternion rotation();
};

// The cosmetic stream (see above); seeded by Random::initState.
class CosmeticRandom {
public:
    // Uniform in [0, 1], both ends included.
    [[nodiscard]] static float value();
    // Uniform in [min, maxExclusive); min when maxExclusive <= min.
    [[nodiscard]] static int range(int min, int maxExclusive);
    // Uniform in [min, maxInclusive].
    [[nodiscard]] static float range(float min, float maxInclusive);
};

}  // namespace engine
