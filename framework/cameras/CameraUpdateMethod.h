#pragma once
// In which engine pass a camera rig moves. Exactly one of the three passes moves a given rig.

#include <cstdint>

namespace Telvo {

enum class CameraUpdateMethod : std::int32_t {
    Default = 0,  // once per rendered frame, in the normal per-frame pass (update)
    Fixed = 1,    // once per physics step (fixedUpdate)
    Late = 2,     // once per rendered frame, after all normal per-frame work (lateUpdate)
};

[[nodiscard]] constexpr const char* toString(CameraUpdateMethod m) noexcept {
    switch (m) {
        case CameraUpdateMethod::Default:
            return "Default";
        case CameraUpdateMethod::Fixed:
            return "Fixed";
        case CameraUpdateMethod::Late:
            return "Late";
    }
    return "Default";
}

}  // namespace Telvo
