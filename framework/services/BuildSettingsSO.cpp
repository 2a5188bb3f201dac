/*
 * Lists the fields of the build settings asset for the engine's type registry, one name and member
 * pointer per setting. reflect() only describes the fields and touches no instance, since it works
 * through member pointers.
 */
#include "framework/services/BuildSettingsSO.h"

#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

void BuildSettingsSO::reflect(engine::TypeBuilder<BuildSettingsSO>& t) {
    // Each name is a string of its own, so renaming a member leaves the reflected name as it was;
    // a new setting needs an entry here as well as its declaration in the class.
    t.field("APP_NAME_GLOBAL", &BuildSettingsSO::APP_NAME_GLOBAL)
        .field("APP_NAME_CHINA", &BuildSettingsSO::APP_NAME_CHINA)
        .field("BUNDLE_ID_GLOBAL", &BuildSettingsSO::BUNDLE_ID_GLOBAL)
        .field("BUNDLE_ID_CHINA", &BuildSettingsSO::BUNDLE_ID_CHINA)
        .field("VERSION_GLOBAL", &BuildSettingsSO::VERSION_GLOBAL)
        .field("VERSION_CHINA", &BuildSettingsSO::VERSION_CHINA)
        .field("BUILD_NUMBER_GLOBAL", &BuildSettingsSO::BUILD_NUMBER_GLOBAL)
        .field("BUILD_NUMBER_CHINA", &BuildSettingsSO::BUILD_NUMBER_CHINA)
        .field("DEFINE_GLOBAL", &BuildSettingsSO::DEFINE_GLOBAL)
        .field("DEFINE_CHINA", &BuildSettingsSO::DEFINE_CHINA)
        .field("IGNORE_MEDITATION_GLOBAL", &BuildSettingsSO::IGNORE_MEDITATION_GLOBAL)
        .field("IGNORE_MEDITATION_CHINA", &BuildSettingsSO::IGNORE_MEDITATION_CHINA)
        .field("buildType", &BuildSettingsSO::buildType);
}

ENGINE_TYPE(BuildSettingsSO, engine::Asset)

}  // namespace Telvo
