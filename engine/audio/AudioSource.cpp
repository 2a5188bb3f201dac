/*
 * Keeps a source's playback state and playhead and reports each change to the output. play, pause,
 * unPause and stop move between Stopped, Playing and Paused; while playing, the output advances
 * time_ and sets Stopped when the clip runs out. Starting a clip creates the output if there is
 * none, while the other paths use one that already exists.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioOutput.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
    // The output holds plain pointers to this source, so they have to go even if onDestroy never
    // ran.
    if (AudioOutput* out = AudioOutput::find()) out->forgetSource(*this);
}

void AudioSource::play() {
    AudioOutput& out = AudioOutput::current();
    const AudioClip* c = clip.get();
    if (!c) {
        if (state_ != State::Stopped) stop();
        return;
    }
    // State and playhead are set before startSource, which reads time_ as the start offset. A
    // position set while stopped is discarded here.
    if (state_ != State::Paused) time_ = 0;
    state_ = State::Playing;
    out.startSource(*this);
}

void AudioSource::stop() {
    // The time_ test matters because setTime can move the playhead of a stopped source, and stop()
    // still rewinds it.
    if (state_ == State::Stopped && time_ == 0) return;
    state_ = State::Stopped;
    time_ = 0;
    if (AudioOutput* out = AudioOutput::find()) out->stopSource(*this);
}

void AudioSource::pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (AudioOutput* out = AudioOutput::find()) out->pauseSource(*this);
}

void AudioSource::unPause() {
    if (state_ != State::Paused) return;
    if (!clip) {
        stop();
        return;
    }
    state_ = State::Playing;
    AudioOutput::current().startSource(*this);
}

void AudioSource::setTime(float seconds) {
    const AudioClip* c = clip.get();
    const double len = c ? c->length() : 0.0;
    // Seeking to 12 s in a 10 s clip gives 10, and without a clip the result is 0.
    time_ = std::clamp(static_cast<double>(seconds), 0.0, len);
    if (state_ != State::Stopped)
        if (AudioOutput* out = AudioOutput::find()) out->seekSource(*this);
}

float AudioSource::effectiveGain() const noexcept {
    if (mute) return 0.0f;
    // A negative volume counts as 0. A volume of 0.5 in a group at -20 dB gives 0.05.
    float g = std::max(volume, 0.0f);
    if (const AudioMixerGroup* grp = outputAudioMixerGroup.get()) g *= grp->gain();
    return g;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

// Stopping also rewinds, so a source enabled again does not continue where it was.
void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    if (AudioOutput* out = AudioOutput::find()) out->forgetSource(*this);
    state_ = State::Stopped;
}

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
}

ENGINE_TYPE(AudioSource, Component)

}  // namespace engine
