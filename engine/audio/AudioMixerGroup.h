#pragma once
// One group of an audio mixer: sources routed into it are scaled by its volume and by the
// volumes of the groups above it. Owned by its mixer.

#include "engine/core/Object.h"

#include <string>

namespace engine {

class AudioMixer;

class AudioMixerGroup : public Object {
public:
    AudioMixerGroup(AudioMixer& mixer, AudioMixerGroup* parent, std::string name);
    ~AudioMixerGroup() override;

    [[nodiscard]] AudioMixer& audioMixer() const noexcept { return *mixer_; }
    [[nodiscard]] AudioMixerGroup* parent() const noexcept { return parent_; }
    // "Master/SFX": the names from the top group down.
    [[nodiscard]] std::string path() const;

    // Attenuation in decibels, 0 = unchanged, -80 and below = silent; at most +20.
    [[nodiscard]] float volumeDb() const noexcept { return volumeDb_; }
    void setVolumeDb(float db) noexcept;
    // The linear gain of this group times that of every group above it.
    [[nodiscard]] float gain() const noexcept;

private:
    AudioMixer* mixer_;
    AudioMixerGroup* parent_;
    float volumeDb_ = 0;
};

// Decibels to a linear gain (-80 dB and below: 0).
[[nodiscard]] float decibelsToGain(float db) noexcept;

}  // namespace engine
