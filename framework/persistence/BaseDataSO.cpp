/*
 * Gives the main state asset its first-launch values and registers its fields by name for the text
 * form.
 */
#include "framework/persistence/BaseDataSO.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

void BaseDataSO::reset() {
    level = 1;
    version = 0;
    firstLaunchTime = 0;
    initialPlayTime = 0;
    disableAds = false;
    disableHaptic = false;
    sound = true;
    engine::Log::info("[BaseDataSO::reset]");
}

// The strings are the keys in the saved text. After a rename, the old key in an existing file
// matches no field and is passed over on load.
void BaseDataSO::reflect(engine::TypeBuilder<BaseDataSO>& t) {
    t.field("level", &BaseDataSO::level)
        .field("version", &BaseDataSO::version)
        .field("firstLaunchTime", &BaseDataSO::firstLaunchTime)
        .field("initialPlayTime", &BaseDataSO::initialPlayTime)
        .field("disableAds", &BaseDataSO::disableAds)
        .field("disableHaptic", &BaseDataSO::disableHaptic)
        .field("sound", &BaseDataSO::sound);
}

ENGINE_TYPE(BaseDataSO, BaseScriptableObject)

}  // namespace Telvo
