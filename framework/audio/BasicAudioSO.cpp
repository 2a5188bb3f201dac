/*
 * Sets up an audio source from the asset's clips and ranges and starts it. play() remembers the
 * source and passes the request to the AudioManager; playInternal and playBatchInternal do the
 * work on the source itself. The clip positions and the pitch step are kept in the asset, so
 * sources that share an asset advance the same sequence.
 */
#include "framework/audio/BasicAudioSO.h"

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/audio/AudioManager.h"

#include <algorithm>

namespace Telvo {

// A null source is logged and leaves the remembered one as it was. Otherwise `_source` is set
// before the manager is called, and stop() and the pitch accessors then act on this latest source.
void BasicAudioSO::play(engine::AudioSource* source) {
    if (!source) {
        engine::Log::error("[BasicAudioSO::play] Source is null!");
        return;
    }
    _source = source;
    if (AudioManager* m = AudioManager::instance()) m->play(this, source);
}

void BasicAudioSO::stop() {
    AudioManager* m = AudioManager::instance();
    if (!m) return;
    // Once the remembered source is gone, the manager gets the asset alone.
    if (engine::AudioSource* s = _source.get())
        m->stop(this, s);
    else
        m->stop(this);
}

void BasicAudioSO::resetIndexes() {
    _clipPlayIndex = 0;
    _batchPlayIndex = 0;
    _pitchStep = 0;
}

float BasicAudioSO::pitch() {
    engine::AudioSource* s = _source.get();
    if (!s) return _pitch.minValue;
    s->pitch = _pitch.minValue;
    return s->pitch;
}

void BasicAudioSO::setPitch(float value) {
    // Collapses the range to one value: after setPitch(1.2) on a range of 1 to 1.5, random and
    // stepped plays both give 1.2.
    _pitch = RangedFloat(value);
    if (engine::AudioSource* s = _source.get()) s->pitch = value;
}

void BasicAudioSO::applyPitch(engine::AudioSource& source) {
    if (!_usePitch) return;
    if (_randomPitch) {
        source.pitch = _pitch.random();
        return;
    }
    // A count below 1 would divide by zero. The stored step is a reflected field and the count can
    // change, so the step is clamped before use.
    const int steps = std::max(_pitchStepCount, 1);
    _pitchStep = std::clamp(_pitchStep, 0, steps - 1);
    // With a range of 1 to 1.5 and 10 steps, successive plays get 1.0, 1.05 and so on up to 1.45,
    // then 1.0 again.
    source.pitch = _pitch.minValue + (_pitch.maxValue - _pitch.minValue) * static_cast<float>(_pitchStep) /
                                         static_cast<float>(steps);
    _pitchStep = (_pitchStep + 1) % steps;
}

namespace {
// The next clip of a set: random, or the one at `index`, which then moves on.
engine::AudioClip* pick(const std::vector<engine::Ref<engine::AudioClip>>& set, bool random, int& index) {
    // Callers rule out an empty set first; with n = 0 the modulo below would divide by zero. Three
    // clips in order give 0, 1, 2, 0.
    const int n = static_cast<int>(set.size());
    if (random) return set[static_cast<size_t>(engine::CosmeticRandom::range(0, n))].get();
    index = std::clamp(index, 0, n - 1);
    engine::AudioClip* c = set[static_cast<size_t>(index)].get();
    index = (index + 1) % n;
    return c;
}
}  // namespace

void BasicAudioSO::playInternal(engine::AudioSource* source) {
    if (_clips.empty()) {
        engine::Log::error("[BasicAudioSO::play(AudioSource)] No audio clip available.");
        return;
    }
    if (!source) return;
    engine::AudioClip* clip = pick(_clips, _randomClipPlay, _clipPlayIndex);
    source->clip = clip;
    // applyPitch leaves the source alone when `_usePitch` is off, so the base pitch is set first;
    // a reused source would otherwise keep the pitch of its previous sound.
    source->pitch = _pitch.minValue;
    applyPitch(*source);
    source->loop = _loop;
    source->volume = _volume.random();
    if (!clip) engine::Log::error("[BasicAudioSO::play(AudioSource)] Clip is null!");
    source->play();
}

void BasicAudioSO::stopInternal() {
    if (engine::AudioSource* s = _source.get()) s->stop();
}

void BasicAudioSO::playBatchInternal(engine::AudioSource* source) {
    if (_batch.empty()) {
        engine::Log::warning(
            "[BasicAudioSO::play(AudioSource)] No batch audio clip available. Fallback to play method.");
        // Goes through play(), not playInternal, so the source is remembered and the manager is
        // involved.
        play(source);
        return;
    }
    if (!source) return;
    source->clip = pick(_batch, _randomClipPlay, _batchPlayIndex);
    applyPitch(*source);
    source->volume = _batchVolume.random();
    source->play();
}

void BasicAudioSO::testPlay(engine::AudioSource* source) {
    // testStop finds the source through `_source`, so it is recorded here.
    _source = source;
    playInternal(source);
}

void BasicAudioSO::testStop() { stopInternal(); }

void BasicAudioSO::testBatch(engine::AudioSource* source) { playBatchInternal(source); }

// The play positions are fields as well, while `_source` is not and exists only at run time.
void BasicAudioSO::reflect(engine::TypeBuilder<BasicAudioSO>& t) {
    t.field("_clips", &BasicAudioSO::_clips)
        .field("_batch", &BasicAudioSO::_batch)
        .field("_requiredCountForBatch", &BasicAudioSO::_requiredCountForBatch)
        .field("_volume", &BasicAudioSO::_volume)
        .field("_batchVolume", &BasicAudioSO::_batchVolume)
        .field("_pitch", &BasicAudioSO::_pitch)
        .field("_pitchStepCount", &BasicAudioSO::_pitchStepCount)
        .field("_randomClipPlay", &BasicAudioSO::_randomClipPlay)
        .field("_randomPitch", &BasicAudioSO::_randomPitch)
        .field("_usePitch", &BasicAudioSO::_usePitch)
        .field("_loop", &BasicAudioSO::_loop)
        .field("_clipPlayIndex", &BasicAudioSO::_clipPlayIndex)
        .field("_batchPlayIndex", &BasicAudioSO::_batchPlayIndex)
        .field("_pitchStep", &BasicAudioSO::_pitchStep);
}

ENGINE_TYPE(BasicAudioSO, AudioSO)

}  // namespace Telvo
