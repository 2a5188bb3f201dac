#pragma once
// The screens at which scheduled jobs may run; the payload of "ON_JOB_SCENE_CHANGE".

#include <cstdint>

namespace Telvo {

enum class JobScene : std::int32_t { MENU = 0, INGAME = 1, ENDGAME = 2 };

}  // namespace Telvo
