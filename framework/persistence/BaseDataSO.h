#pragma once
// The main state asset's framework fields: level, save-data version, launch times and the
// player's switches. A fresh object holds zeros and false; reset() gives the first-launch state.

#include "framework/persistence/BaseScriptableObject.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class BaseDataSO : public BaseScriptableObject {
public:
    std::int32_t level = 0;    // current level, 1-based
    std::int32_t version = 0;  // save-data version
    std::int64_t firstLaunchTime = 0;
    std::int64_t initialPlayTime = 0;
    bool disableAds = false;
    bool disableHaptic = false;
    bool sound = false;

    // level 1, version 0, times 0, switches off, sound on; logs "[BaseDataSO::reset]".
    void reset() override;

    static void reflect(engine::TypeBuilder<BaseDataSO>& t);
};

}  // namespace Telvo
