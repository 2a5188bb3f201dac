#pragma once
// One sky of the configuration asset: its kind, the sky material and the fog and cloud colours.

#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
template <class T>
class TypeBuilder;
}

enum class SkyboxType { SkyboxPurple = 0, SkyboxBlue = 1 };

struct SkyboxInfo {
    SkyboxType type = SkyboxType::SkyboxPurple;
    // The sky material asset. Held as a plain asset reference until the renderer has a material
    // asset type; only authored content fills it.
    engine::Ref<engine::Asset> skyboxMaterial;
    engine::Color fogColor;
    engine::Color cloudColor;

    static void reflect(engine::TypeBuilder<SkyboxInfo>& t);
};
