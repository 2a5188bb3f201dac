/*
 * Binds the player template to AudioFX with empty lifecycle hooks, so table lookup and forwarding
 * to the audio manager stay in the base.
 */
#pragma once
// The sound-effect player over AudioFX.

#include "framework/audio/AudioFX.h"
#include "framework/audio/BaseAudioPlayer.h"

namespace Telvo {

class AudioPlayer : public BaseAudioPlayer<AudioFX> {
public:
    void start() override {}
    void onEnable() override {}
    void onDisable() override {}

    static void reflect(engine::TypeBuilder<AudioPlayer>& t);
};

using AudioFXData = AudioData<AudioFX>;

}  // namespace Telvo
