/*
 * Formats a registered pair for reading, checking the asset, the source and the source's clip
 * separately so that a missing one prints as null.
 */
#include "framework/audio/AudioElement.h"

#include "framework/audio/AudioSO.h"

#include <fmt/format.h>

namespace Telvo {

std::string AudioElement::ToString() const {
    const AudioSO* so = audioSO.get();
    const engine::AudioSource* src = audioSource.get();
    const engine::AudioClip* clip = src ? src->clip.get() : nullptr;
    return fmt::format("AudioSO: '{0}', AudioSource: '{1}'", so ? so->name() : "null",
                       clip ? clip->name() : "null");
}

}  // namespace Telvo
