#pragma once
// The game's sound-effect names. Which asset each one plays is scene content: the table of the
// level's AudioPlayer.

#include <cstdint>

namespace Telvo {

enum class AudioFX : std::int32_t {
    NoSound = 0,
    Cut = 1,            // a tuft cut through
    PickUp = 2,         // hair stacked on the carriage
    Sell = 3,           // a block sold at a barber shop (coins in)
    Pay = 4,            // coins paid into a pay point or an upgrade
    PieceOpen = 5,      // a piece rises
    Upgrade = 6,        // an upgrade bought
    LevelComplete = 7,  // the last piece opened
    Music = 8,          // the level's music loop
};

[[nodiscard]] const char* audioTypeName(AudioFX v) noexcept;

}  // namespace Telvo
