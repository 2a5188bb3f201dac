/*
 * Registers the sound-effect player, its base instantiation and its table row type, and supplies
 * the value names that BaseAudioPlayer's messages look up.
 */
#include "framework/audio/AudioPlayer.h"

#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

const char* audioTypeName(AudioFX v) noexcept {
    switch (v) {
        case AudioFX::NoSound:
            return "NoSound";
    }
    return "?";
}

void AudioPlayer::reflect(engine::TypeBuilder<AudioPlayer>&) {}

using AudioFXPlayer = BaseAudioPlayer<AudioFX>;
ENGINE_STRUCT(AudioFXData)
ENGINE_TYPE(AudioFXPlayer, engine::Component)
ENGINE_TYPE(AudioPlayer, AudioFXPlayer)

}  // namespace Telvo
