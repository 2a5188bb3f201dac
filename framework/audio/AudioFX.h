#pragma once
// The game's sound-effect names. The game plays no effect from its code, so the table of its
// AudioPlayer is scene content only.

#include <cstdint>

namespace Telvo {

enum class AudioFX : std::int32_t {
    NoSound = 0,
};

[[nodiscard]] const char* audioTypeName(AudioFX v) noexcept;

}  // namespace Telvo
