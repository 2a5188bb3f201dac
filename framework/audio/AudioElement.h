#pragma once
// One registered (source, asset) pair of the audio manager.

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

#include <string>

namespace Telvo {

class AudioSO;

struct AudioElement {
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<AudioSO> audioSO;

    // Equal when both fields refer to the same objects.
    friend bool operator==(const AudioElement& a, const AudioElement& b) noexcept {
        return a.audioSource.address() == b.audioSource.address() &&
               a.audioSO.address() == b.audioSO.address();
    }
    // "AudioSO: '<asset>', AudioSource: '<clip on the source>'".
    [[nodiscard]] std::string ToString() const;
};

}  // namespace Telvo
