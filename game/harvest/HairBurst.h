#pragma once
// The level's one emitter of cut hair: a world-space particle system drawn as stretched strands,
// on the same object. A cut tuft asks it for a burst at the tuft, in the tuft's hair colour: a
// share of darker strands (the roots) and the rest in the colour itself, thrown up and out from
// the system's shape, falling and fading as the system is set. One system serves every tuft, so a
// level pays for the strands in flight only, never for a system per tuft.

#include "framework/core/BaseSingleton.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class ParticleSystem;
}  // namespace engine

class HairBurst : public Telvo::BaseSingleton<HairBurst> {
public:
    // Strands thrown by one cut.
    int strands = 18;
    // Share of them in the root shade, and how dark that shade is (times the hair colour).
    float rootShare = 0.35f;
    float rootShade = 0.55f;

    // Throws one burst from `at` (world space) in `hair`. Without a particle system on this
    // object it logs once and does nothing.
    void burst(const engine::Vector3& at, const engine::Color& hair);

    // Bursts thrown since the level started.
    [[nodiscard]] std::int64_t burstCount() const noexcept { return bursts_; }
    [[nodiscard]] engine::ParticleSystem* particles() const;

    static void reflect(engine::TypeBuilder<HairBurst>& t);

private:
    std::int64_t bursts_ = 0;
    bool warned_ = false;
};
