/*
 * Expands a seed into four 32-bit words and steps them with shifts and xors; floats, bounded
 * integers, points and rotations are all derived from those words. The public calls look up the
 * current runtime's pair of generators each time, so runtimes don't share a sequence. Both start
 * from separate entropy until initState reseeds them from one number. Several results redraw until
 * a value fits, so a call can use a varying number of steps, and replay depends on making the same
 * calls in the same order.
 */
#include "engine/platform/Random.h"

#include "engine/core/Runtime.h"

#include <cmath>
#include <random>
#include <stdexcept>

namespace engine {
namespace {

// Advances the caller's `x` as well as returning a mixed value, so repeated calls on one variable
// give successive outputs.
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Random::State stateFromSeed(std::uint64_t seed) {
    Random::State st;
    for (size_t i = 0; i < 4; i += 2) {
        const std::uint64_t v = splitMix(seed);
        st.s[i] = static_cast<std::uint32_t>(v);
        st.s[i + 1] = static_cast<std::uint32_t>(v >> 32);
    }
    // With four zero words next() would return 0 forever, so one word is forced to be non-zero.
    if (st.s == std::array<std::uint32_t, 4>{}) st.s[0] = 1;
    return st;
}

std::uint64_t freshSeed() {
    return (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
}

// The cosmetic stream's seed is derived from the same seed, apart from the gameplay stream's.
constexpr std::uint64_t kCosmeticSalt = 0xC05E71C5A17ull << 20;

struct Generator {
    Random::State st = stateFromSeed(freshSeed());

    // The oldest word, s[3], is mixed with the newest, s[0], and the result becomes the new s[0]
    // while the others move up one place.
    std::uint32_t next() {
        auto& s = st.s;
        std::uint32_t t = s[3];
        const std::uint32_t first = s[0];
        s[3] = s[2];
        s[2] = s[1];
        s[1] = first;
        t ^= t << 11;
        t ^= t >> 8;
        s[0] = t ^ first ^ (first >> 19);
        return s[0];
    }
    // Keeps the low 23 bits, which a float holds exactly: 0 gives 0.0f and 8388607 / 8388607 gives
    // exactly 1.0f.
    float unit() {
        static constexpr std::uint32_t kMask = 0x7FFFFF;
        return static_cast<float>(next() & kMask) / static_cast<float>(kMask);
    }
    float signedUnit() { return unit() * 2.0f - 1.0f; }
    int range(int min, int maxExclusive) {
        // An empty range returns before any draw, so it doesn't advance the stream.
        if (maxExclusive <= min) return min;
        // Widened to 64 bits first, since the distance from a negative `min` to a large maximum
        // can overflow an int. For a span of 10, 2^32 % 10 is 6, so the limit is 4294967290 and
        // the six highest draws are repeated.
        const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
        // Rejection keeps every value equally likely.
        const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
        std::uint64_t r;
        do {
            r = next();
        } while (r >= limit);
        return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
    }
    float range(float min, float maxInclusive) {
        const float t = unit();
        // Returning the bound itself at t = 1 avoids a rounding error in the interpolation.
        return t >= 1.0f ? maxInclusive : min + (maxInclusive - min) * t;
    }
};

struct RandomState : RuntimeModule {
    Generator gameplay;
    Generator cosmetic;
};

Generator& gen() { return Runtime::current().module<RandomState>().gameplay; }
Generator& cosmeticGen() { return Runtime::current().module<RandomState>().cosmetic; }

}  // namespace

void Random::initState(int seed) {
    auto& m = Runtime::current().module<RandomState>();
    // The cast to 32 bits comes before widening, so -1 seeds as 0xFFFFFFFF without sign extension.
    m.gameplay.st = stateFromSeed(static_cast<std::uint32_t>(seed));
    m.cosmetic.st = stateFromSeed(static_cast<std::uint32_t>(seed) ^ kCosmeticSalt);
}

// A copy of the gameplay stream; the cosmetic stream is not part of it.
Random::State Random::state() { return gen().st; }

void Random::setState(const State& state) {
    if (state.s == std::array<std::uint32_t, 4>{})
        throw std::invalid_argument("[Random::setState] the all-zero state never leaves zero");
    gen().st = state;
}

float Random::value() { return gen().unit(); }

int Random::range(int min, int maxExclusive) { return gen().range(min, maxExclusive); }

float Random::range(float min, float maxInclusive) { return gen().range(min, maxInclusive); }

float CosmeticRandom::value() { return cosmeticGen().unit(); }

int CosmeticRandom::range(int min, int maxExclusive) { return cosmeticGen().range(min, maxExclusive); }

float CosmeticRandom::range(float min, float maxInclusive) { return cosmeticGen().range(min, maxInclusive); }

// Draws from the enclosing square until the point is in the disc: (0.9, 0.9) has squared length
// 1.62 and is redrawn. About 79% of tries succeed.
Vector2 Random::insideUnitCircle() {
    auto& g = gen();
    for (;;) {
        const Vector2 p(g.signedUnit(), g.signedUnit());
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    auto& g = gen();
    for (;;) {
        const Vector3 p(g.signedUnit(), g.signedUnit(), g.signedUnit());
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    auto& g = gen();
    for (;;) {
        const Vector3 p(g.signedUnit(), g.signedUnit(), g.signedUnit());
        const float len2 = glm::dot(p, p);
        // The lower bound keeps the division away from a near-zero length, where the direction
        // would be mostly rounding.
        if (len2 <= 1.0f && len2 > 1e-6f) return p / std::sqrt(len2);
    }
}

Quaternion Random::rotation() {
    // Uniform over the rotations: three uniform numbers mapped onto the unit 4-sphere.
    auto& g = gen();
    // Exactly three draws, with u1 taken first. Since a² + b² = (1 - u1) + u1 = 1, the quaternion
    // already has unit length and normalizing just removes rounding.
    const float u1 = g.unit(), u2 = g.unit() * 2.0f * math::kPi, u3 = g.unit() * 2.0f * math::kPi;
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return math::normalize(
        Quaternion(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

}  // namespace engine
