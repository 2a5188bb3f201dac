#pragma once
// Plays an audio clip from its scene object. The source keeps its own playback state and
// playhead whether or not a sound device exists: a clip that is not looped ends once its length
// has played at the source's pitch (real time, not scaled by Time::timeScale), and isPlaying()
// turns false in the frame in which that happens.
//
// spatialBlend 0 is heard as plain 2D sound (equal in both ears at any position), 1 fully from the
// object's position relative to the active AudioListener, values between mix the two.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class TypeBuilder;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    Ref<AudioClip> clip;
    // Linear gain, 0..1.
    float volume = 1.0f;
    // Playback speed and pitch factor; 1 = as recorded, 2 = an octave up and twice as fast. >= 0.
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    // Starts the clip when the source is enabled.
    bool playOnAwake = true;
    // 0 = 2D, 1 = 3D.
    float spatialBlend = 0.0f;
    // 3D attenuation: full volume up to minDistance, then falling off with distance, no further
    // fall-off beyond maxDistance (world units).
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    // The mixer group this source is routed into; empty: straight to the output.
    Ref<AudioMixerGroup> outputAudioMixerGroup;

    // Starts the clip from the beginning; a paused source resumes where it was paused instead.
    // Without a clip nothing plays. Giving a playing or paused source another clip stops it at the
    // end of the frame; the new clip sounds from the next play().
    void play();
    void stop();
    void pause();
    void unPause();
    [[nodiscard]] bool isPlaying() const noexcept { return state_ == State::Playing; }
    [[nodiscard]] bool isPaused() const noexcept { return state_ == State::Paused; }
    // The playhead in seconds of the clip.
    [[nodiscard]] float time() const noexcept { return static_cast<float>(time_); }
    void setTime(float seconds);

    // The gain this source is mixed at: volume times the group gains (0 when muted).
    [[nodiscard]] float effectiveGain() const noexcept;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(TypeBuilder<AudioSource>& t);

private:
    friend class AudioOutput;
    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
    double time_ = 0;
    unsigned alSource_ = 0;                   // owned by the output
    const AudioClip* boundClip_ = nullptr;    // the clip on the mixer source
    const AudioClip* playingClip_ = nullptr;  // the clip of the current play
};

}  // namespace engine
