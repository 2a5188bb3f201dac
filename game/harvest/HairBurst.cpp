/*
 * Emits one burst through the particle system on the same object, split into a shaded root part
 * and a remainder in the plain hair colour.
 */
#include "game/harvest/HairBurst.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

engine::ParticleSystem* HairBurst::particles() const { return getComponent<engine::ParticleSystem>(); }

void HairBurst::burst(const engine::Vector3& at, const engine::Color& hair) {
    engine::ParticleSystem* ps = particles();
    if (!ps) {
        // Warns once per component, however often burst() is called.
        if (!warned_)
            engine::Log::warning(
                "[HairBurst::burst] no ParticleSystem on the burst's object: add one (world space, stretched) "
                "beside the HairBurst component");
        warned_ = true;
        return;
    }
    // A negative count becomes 0, which also keeps the bounds of the clamp below in order.
    const int total = std::max(0, strands);
    // With 9 strands and a rootShare of 0.25, 2.25 rounds to 2 roots and leaves 7 others, so the
    // two parts add up to the total.
    const int roots = std::clamp(static_cast<int>(std::lround(static_cast<float>(total) * rootShare)), 0, total);
    const engine::Color shade(hair.r * rootShade, hair.g * rootShade, hair.b * rootShade, hair.a);
    ps->emitAt(at, shade, roots);
    ps->emitAt(at, hair, total - roots);
    ++bursts_;
}

void HairBurst::reflect(engine::TypeBuilder<HairBurst>& t) {
    t.field("strands", &HairBurst::strands)
        .field("rootShare", &HairBurst::rootShare)
        .field("rootShade", &HairBurst::rootShade);
}

ENGINE_TYPE(HairBurst, engine::Component)
