/*
 * Turns sound-effect values into the names used in messages and registers the player for the
 * game's enumeration with the type registry.
 */
#include "framework/audio/AudioPlayer.h"

#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

const char* audioTypeName(AudioFX v) noexcept {
    switch (v) {
        case AudioFX::NoSound:
            return "NoSound";
        case AudioFX::Cut:
            return "Cut";
        case AudioFX::PickUp:
            return "PickUp";
        case AudioFX::Sell:
            return "Sell";
        case AudioFX::Pay:
            return "Pay";
        case AudioFX::PieceOpen:
            return "PieceOpen";
        case AudioFX::Upgrade:
            return "Upgrade";
        case AudioFX::LevelComplete:
            return "LevelComplete";
        case AudioFX::Music:
            return "Music";
    }
    // Reached by a number without an enumerator, such as 9; nameOf builds a std::string from the
    // result, so it must not be null.
    return "?";
}

// Adds no fields: `_audioList` is described by BaseAudioPlayer::reflect.
void AudioPlayer::reflect(engine::TypeBuilder<AudioPlayer>&) {}

using AudioFXPlayer = BaseAudioPlayer<AudioFX>;
ENGINE_STRUCT(AudioFXData)
ENGINE_TYPE(AudioFXPlayer, engine::Component)
ENGINE_TYPE(AudioPlayer, AudioFXPlayer)

}  // namespace Telvo
