/*
 * Looks up character and skybox entries in the configuration by kind, and registers the asset with
 * its enums.
 */
#include "game/flow/ConfigSO.h"

#include "engine/reflect/TypeRegistry.h"

// The first match wins. The pointer leads into `infos`, so it must not outlive a change to that
// list; nullptr means no entry has the kind.
const CharacterInfo* ConfigSO::bringCharacter(CharacterType characterType) const {
    for (const CharacterInfo& info : infos)
        if (info.type == characterType) return &info;
    return nullptr;
}

// Takes no argument: the asset's own skyboxType selects the entry.
const SkyboxInfo* ConfigSO::bringSkyboxInfo() const {
    for (const SkyboxInfo& info : skyboxInfos)
        if (info.type == skyboxType) return &info;
    return nullptr;
}

void ConfigSO::reflect(engine::TypeBuilder<ConfigSO>& t) {
    t.field("type", &ConfigSO::type)
        .field("skyboxType", &ConfigSO::skyboxType)
        .field("followCameraType", &ConfigSO::followCameraType)
        .field("infos", &ConfigSO::infos)
        .field("skyboxInfos", &ConfigSO::skyboxInfos);
}

ENGINE_TYPE(ConfigSO, Telvo::BaseScriptableObject)
ENGINE_ENUM(CharacterType, CharacterType::CharacterBrown, CharacterType::CharacterBlue)
ENGINE_ENUM(SkyboxType, SkyboxType::SkyboxPurple, SkyboxType::SkyboxBlue)
ENGINE_ENUM(FollowCameraType, FollowCameraType::Default, FollowCameraType::CrossLook,
            FollowCameraType::FarAway)
