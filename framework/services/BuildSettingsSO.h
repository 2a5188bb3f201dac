/*
 * Declares a plain data asset that holds each per-edition setting twice, as a _GLOBAL and a _CHINA
 * member, plus buildType, which names one of the two editions.
 */
#pragma once
// Build settings for the two editions (global and China), read by build tools.

#include "engine/assets/Asset.h"

#include <string>
#include <vector>

namespace engine {
// A forward declaration is enough because reflect() only takes the builder by reference.
template <class T>
class TypeBuilder;
}

namespace Telvo {

// The values are fixed explicitly, so reordering the names does not change the stored integers.
enum class BuildSettingsType : int { GLOBAL = 0, CHINA = 1 };

class BuildSettingsSO : public engine::Asset {
public:
    std::string APP_NAME_GLOBAL;
    std::string APP_NAME_CHINA;
    std::string BUNDLE_ID_GLOBAL;
    std::string BUNDLE_ID_CHINA;
    std::string VERSION_GLOBAL;
    std::string VERSION_CHINA;
    int BUILD_NUMBER_GLOBAL = 0;
    int BUILD_NUMBER_CHINA = 0;
    std::string DEFINE_GLOBAL;
    std::string DEFINE_CHINA;
    std::vector<std::string> IGNORE_MEDITATION_GLOBAL;
    std::vector<std::string> IGNORE_MEDITATION_CHINA;
    BuildSettingsType buildType = BuildSettingsType::GLOBAL;

    static void reflect(engine::TypeBuilder<BuildSettingsSO>& t);
};

}  // namespace Telvo
