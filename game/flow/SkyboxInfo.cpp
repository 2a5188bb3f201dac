/*
 * Registers the sky entry as a reflected struct, so its kind, material and colours can be
 * authored.
 */
#include "game/flow/SkyboxInfo.h"

#include "engine/reflect/TypeRegistry.h"

void SkyboxInfo::reflect(engine::TypeBuilder<SkyboxInfo>& t) {
    t.field("type", &SkyboxInfo::type)
        .field("skyboxMaterial", &SkyboxInfo::skyboxMaterial)
        .field("fogColor", &SkyboxInfo::fogColor)
        .field("cloudColor", &SkyboxInfo::cloudColor);
}

ENGINE_STRUCT(SkyboxInfo)
