/*
 * Sounds run on either a caller's source or a pooled one, and both paths record an (asset, source)
 * pair before the asset is told to play. The stop methods silence the sound and return a pooled
 * source, but leave the pair in the list; update() later drops each pair whose source is gone or
 * silent. A pooled source moves between the free stack and the in-use list, and returnIfPooled()
 * ignores sources not in use, so the same cleanup serves callers' sources too. awake() must find
 * the mixer group before the first pooled source is created, because the group is assigned only at
 * creation.
 */
#include "framework/audio/AudioManager.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/audio/IAudioInternal.h"
#include "framework/core/TelvoConstants.h"
#include "framework/core/TelvoExtensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Telvo {

namespace {
// Gives null for a null asset and for one that does not implement IAudioInternal, so callers test
// the result before using it.
IAudioInternal* internalOf(AudioSO* so) { return dynamic_cast<IAudioInternal*>(so); }
}  // namespace

void AudioManager::awake() {
    _playingAudioElements.clear();
    _availableAudioSources.clear();
    _inUseAudioSources.clear();
    // Cleared first so that the early return below leaves no group from before; new pooled sources
    // then get a null group.
    _masterGroup = nullptr;
    std::vector<engine::AudioMixerGroup*> groups;
    if (engine::AudioMixer* m = _mixer.get()) groups = m->findMatchingGroups("Master");
    if (groups.empty()) {
        engine::Log::error("[AudioManager::Awake] could not found 'Master' group in audio mixer!");
        return;
    }
    _masterGroup = groups.front();
}

void AudioManager::start() {
    if (engine::AudioMixer* m = _mixer.get()) m->setFloat(ExposedVolumeParam, 10.0f);
}

void AudioManager::onEnable() {
    TelvoExtensions::addListener(*this, TelvoConstants::Events::SETTINGS_SOUND_STATE_CHANED,
                                 &AudioManager::onSoundStateChange);
}

void AudioManager::onDisable() {
    stopAll();
    TelvoExtensions::removeListener(*this, TelvoConstants::Events::SETTINGS_SOUND_STATE_CHANED,
                                    &AudioManager::onSoundStateChange);
}

void AudioManager::onSoundStateChange(engine::Object*, Event<bool>& e) { setIsSoundOn(e.data()); }

void AudioManager::setIsSoundOn(bool on) {
    // The flag changes before the stopping, so a sound that a stop tries to start is already
    // refused by play().
    _soundOn = on;
    if (!on) stopAll();
}

engine::AudioSource* AudioManager::generateAudioSourceIfNeeded(AudioSO*) {
    engine::AudioSource* source = nullptr;
    // Pooled sources destroyed by someone else are dropped from the stack.
    while (!source && !_availableAudioSources.empty()) {
        source = _availableAudioSources.back().get();
        _availableAudioSources.pop_back();
    }
    if (!source) {
        engine::SceneObject& host = _audioParent ? _audioParent->sceneObject() : sceneObject();
        source = &host.addComponent<engine::AudioSource>();
        source->outputAudioMixerGroup = _masterGroup.get();
        source->playOnAwake = false;
    }
    _inUseAudioSources.emplace_back(source);
    return source;
}

void AudioManager::returnIfPooled(engine::AudioSource* source) {
    if (!source) return;
    auto it = std::find_if(_inUseAudioSources.begin(), _inUseAudioSources.end(),
                           [&](const engine::Ref<engine::AudioSource>& r) { return r.get() == source; });
    // Not in use means a caller's own source or one already returned, so a repeated return cannot
    // put a source on the free stack twice.
    if (it == _inUseAudioSources.end()) return;
    _inUseAudioSources.erase(it);
    _availableAudioSources.emplace_back(source);
}

void AudioManager::registerPair(engine::AudioSource* source, AudioSO* audioSO) {
    AudioElement e{source, audioSO};
    // Replaying an asset on the same source keeps one entry; the same asset on two sources makes
    // two.
    if (std::find(_playingAudioElements.begin(), _playingAudioElements.end(), e) ==
        _playingAudioElements.end())
        _playingAudioElements.push_back(std::move(e));
}

void AudioManager::play(AudioSO* audioSO, engine::AudioSource* audioSource) {
    if (!_soundOn || !audioSO || !audioSource) return;
    IAudioInternal* internal = internalOf(audioSO);
    if (!internal) return;
    // If the asset then starts nothing, the next update() finds the source silent and drops the
    // pair.
    registerPair(audioSource, audioSO);
    internal->playInternal(audioSource);
}

void AudioManager::stop(AudioSO* audioSO, engine::AudioSource* audioSource) {
    if (audioSO) {
        AudioElement e{audioSource, audioSO};
        if (std::find(_playingAudioElements.begin(), _playingAudioElements.end(), e) !=
            _playingAudioElements.end())
            if (IAudioInternal* internal = internalOf(audioSO)) internal->stopInternal();
    }
    returnIfPooled(audioSource);
}

void AudioManager::play(AudioSO* audioSO, bool mode3D) {
    if (!_soundOn || !audioSO) return;
    IAudioInternal* internal = internalOf(audioSO);
    if (!internal) return;
    engine::AudioSource* source = generateAudioSourceIfNeeded(audioSO);
    source->spatialBlend = mode3D ? 1.0f : 0.0f;
    // isPlaying() and stop(AudioSO*) reach the sound through this link. Playing one asset twice on
    // sources A and B leaves the link at B, so stopping the asset silences B while A plays on
    // until update() collects it.
    audioSO->setSource(source);
    registerPair(source, audioSO);
    internal->playInternal(source);
}

void AudioManager::stop(AudioSO* audioSO) {
    if (!audioSO) return;
    IAudioInternal* internal = internalOf(audioSO);
    if (!internal)
        throw std::invalid_argument(fmt::format(
            "[AudioManager::stop] '{0}' is not a BasicAudioSO: stop it through its own source instead",
            audioSO->name()));
    engine::AudioSource* source = audioSO->source();
    if (!source) return;
    if (audioSO->name() == "Burrowkin") {
        const engine::AudioClip* clip = source->clip.get();
        const std::string clipName = clip ? clip->name() : std::string();
        if (clipName == "bonus_golds_foundation") engine::Log::info("Burrowkin::bonus_golds_foundation");
        if (clipName == "bonus_golds_explosion") engine::Log::info("Burrowkin::bonus_golds_explosion");
    }
    internal->stopInternal();
    // Unlinked before the source is pooled: once another asset reuses it, a second stop of this
    // one must not silence that sound.
    audioSO->setSource(nullptr);
    returnIfPooled(source);
}

bool AudioManager::isPlaying(AudioSO* audioSO) const {
    if (!audioSO) return false;
    engine::AudioSource* s = audioSO->source();
    return s && s->isPlaying();
}

void AudioManager::stopAll() {
    // Walks a copy: a stop may start other sounds.
    const std::vector<AudioElement> pairs = _playingAudioElements;
    for (const AudioElement& e : pairs) {
        if (AudioSO* so = e.audioSO.get())
            if (IAudioInternal* internal = internalOf(so)) internal->stopInternal();
        // The asset stops only its latest source; an earlier one it left playing is stopped here,
        // so that no source goes back to the pool while it still sounds.
        if (engine::AudioSource* s = e.audioSource.get()) s->stop();
        returnIfPooled(e.audioSource.get());
    }
}

void AudioManager::update() {
    // Ended pairs are gathered first because erasing from the list while looping over it would
    // invalidate the loop's iterators.
    std::vector<AudioElement> ended;
    for (const AudioElement& e : _playingAudioElements) {
        engine::AudioSource* s = e.audioSource.get();
        if (!s || !s->isPlaying()) ended.push_back(e);
    }
    for (const AudioElement& e : ended) {
        auto it = std::find(_playingAudioElements.begin(), _playingAudioElements.end(), e);
        if (it != _playingAudioElements.end()) _playingAudioElements.erase(it);
        returnIfPooled(e.audioSource.get());
    }
}

void AudioManager::reflect(engine::TypeBuilder<AudioManager>& t) {
    // Only authored fields are registered; the pool, the pair list and the group are run-time
    // state that awake() resets.
    t.field("_mixer", &AudioManager::_mixer)
        .field("_audioParent", &AudioManager::_audioParent)
        .field("_soundOn", &AudioManager::_soundOn);
}

ENGINE_TYPE(AudioManager, engine::Component)

}  // namespace Telvo
