#pragma once
// Configuration asset of the game's look: which character, sky and follow camera to use, and
// the tables to look them up in. Authored content only; no game code reads it.

#include "framework/persistence/BaseScriptableObject.h"
#include "game/flow/CharacterInfo.h"
#include "game/flow/SkyboxInfo.h"

#include <vector>

enum class FollowCameraType { Default = 0, CrossLook = 1, FarAway = 2 };

class ConfigSO : public Telvo::BaseScriptableObject {
public:
    CharacterType type = CharacterType::CharacterBrown;
    SkyboxType skyboxType = SkyboxType::SkyboxPurple;
    FollowCameraType followCameraType = FollowCameraType::Default;
    std::vector<CharacterInfo> infos;
    std::vector<SkyboxInfo> skyboxInfos;

    // The first entry of `infos` of the asset's `type`, or nullptr. Valid while `infos` is unchanged.
    [[nodiscard]] const CharacterInfo* bringCharacter() const { return bringCharacter(type); }
    // The first entry of `infos` of `characterType`, or nullptr.
    [[nodiscard]] const CharacterInfo* bringCharacter(CharacterType characterType) const;
    // The first entry of `skyboxInfos` of the asset's `skyboxType`, or nullptr.
    [[nodiscard]] const SkyboxInfo* bringSkyboxInfo() const;

    static void reflect(engine::TypeBuilder<ConfigSO>& t);
};
