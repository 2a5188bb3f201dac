#pragma once
// The player's progress that scheduled jobs are tested against.

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

struct TimebasedData {
    std::int32_t level = 0;
    // Unix time in seconds at which play began.
    std::int64_t initialPlayTime = 0;

    static void reflect(engine::TypeBuilder<TimebasedData>& t);
};

}  // namespace Telvo
