#pragma once
// The scene's audio: plays sound assets on a caller's audio source or on a pooled one, keeps the
// list of what plays, takes pooled sources back when their sound has ended, routes every pooled
// source into the mixer's "Master" group and honours the global sound switch (also flipped by the
// event "SETTINGS_SOUND_STATE_CHANED", payload bool).
//
//   AudioManager::instance()->play(clickSO, false);    // a 2D sound on a pooled source
//   AudioManager::instance()->setIsSoundOn(false);     // stops everything; nothing plays until on
//
// Pooled source components are added to `_audioParent`'s object when the free stack is empty and
// are never destroyed by the manager, so their number is the peak of simultaneous pooled sounds.

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "framework/audio/AudioElement.h"
#include "framework/audio/AudioSO.h"
#include "framework/core/BaseSingleton.h"
#include "framework/core/Event.h"

#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class AudioManager : public BaseSingleton<AudioManager> {
public:
    static constexpr const char* ExposedVolumeParam = "MasterVolume";

    // Plays `audioSO` on the caller's source (which stays the caller's).
    void play(AudioSO* audioSO, engine::AudioSource* audioSource);
    void stop(AudioSO* audioSO, engine::AudioSource* audioSource);
    // Plays `audioSO` on a fresh pooled source, fully 3D when `mode3D`, else 2D.
    void play(AudioSO* audioSO, bool mode3D);
    // Stops the asset's current source; it must be a BasicAudioSO.
    void stop(AudioSO* audioSO);
    [[nodiscard]] bool isPlaying(AudioSO* audioSO) const;
    // Hands out a pooled source (the last one returned first); the argument is not used.
    engine::AudioSource* generateAudioSourceIfNeeded(AudioSO* audioSO);

    [[nodiscard]] bool isSoundOn() const noexcept { return _soundOn; }
    // Off stops every sound at once; back on restarts nothing.
    void setIsSoundOn(bool on);

    // Inspection (tests, tools).
    [[nodiscard]] const std::vector<AudioElement>& playingAudioElements() const noexcept {
        return _playingAudioElements;
    }
    [[nodiscard]] const std::vector<engine::Ref<engine::AudioSource>>& availableAudioSources()
        const noexcept {
        return _availableAudioSources;
    }
    [[nodiscard]] const std::vector<engine::Ref<engine::AudioSource>>& inUseAudioSources() const noexcept {
        return _inUseAudioSources;
    }
    [[nodiscard]] engine::AudioMixerGroup* masterGroup() const noexcept { return _masterGroup.get(); }

    // Creation step: finds the "Master" group. It does not register the singleton: the first
    // lookup of instance() does.
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    // The sweep: pairs whose source has gone or stopped leave the list, pooled sources return.
    void update() override;

    void onSoundStateChange(engine::Object* sender, Event<bool>& e);

    // Authored fields.
    engine::Ref<engine::AudioMixer> _mixer;
    engine::Ref<engine::Transform> _audioParent;
    bool _soundOn = true;

    static void reflect(engine::TypeBuilder<AudioManager>& t);

private:
    void stopAll();
    void registerPair(engine::AudioSource* source, AudioSO* audioSO);
    // Returns `source` to the free stack when it is a pooled source in use.
    void returnIfPooled(engine::AudioSource* source);

    engine::Ref<engine::AudioMixerGroup> _masterGroup;
    std::vector<AudioElement> _playingAudioElements;
    std::vector<engine::Ref<engine::AudioSource>> _availableAudioSources;  // a stack: back is the top
    std::vector<engine::Ref<engine::AudioSource>> _inUseAudioSources;
};

}  // namespace Telvo
