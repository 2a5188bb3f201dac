#pragma once
// The roles of the game's camera rigs.

#include <cstdint>

enum class CameraType : std::int32_t { Transition = 0, Main = 1 };

[[nodiscard]] constexpr const char* toString(CameraType type) noexcept {
    switch (type) {
        case CameraType::Transition:
            return "Transition";
        case CameraType::Main:
            return "Main";
    }
    return "Main";
}
