/*
 * Converts decibel volumes to linear gains and combines them up the chain of parents, the same
 * chain from which a group's path is built.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

float decibelsToGain(float db) noexcept {
    // The formula would still give 0.0001 at -80 dB; the cut-off makes it true silence.
    if (db <= -80.0f) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

AudioMixerGroup::AudioMixerGroup(AudioMixer& mixer, AudioMixerGroup* parent, std::string name)
    : mixer_(&mixer), parent_(parent) {
    setName(std::move(name));
}

AudioMixerGroup::~AudioMixerGroup() = default;

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name() : name(); }

void AudioMixerGroup::setVolumeDb(float db) noexcept { volumeDb_ = std::clamp(db, -80.0f, 20.0f); }

float AudioMixerGroup::gain() const noexcept {
    float g = decibelsToGain(volumeDb_);
    // A group at -20 dB under a parent at +20 dB gives 0.1 * 10 = 1. One silent ancestor makes the
    // product 0.
    for (const AudioMixerGroup* p = parent_; p; p = p->parent_) g *= decibelsToGain(p->volumeDb_);
    return g;
}

}  // namespace engine
