#pragma once
// The basic sound asset: a set of clips with volume and pitch ranges; every play picks a clip (in
// order or at random), a pitch (fixed, climbing in steps, or random) and a volume anew. A second
// clip set, the batch, is played by playBatchInternal.
//
//   {"type": "BasicAudioSO", "fields": {"_clips": [{"$asset": "Audio/Pop"}],
//     "_pitch": {"minValue": 1, "maxValue": 1.5}, "_usePitch": true}}

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioSO.h"
#include "framework/audio/IAudioInternal.h"
#include "framework/audio/RangedFloat.h"

#include <vector>

namespace Telvo {

class BasicAudioSO : public AudioSO, public IAudioInternal {
public:
    void play(engine::AudioSource* source) override;
    void stop() override;
    void resetIndexes() override;
    // Reading sets the current source's pitch to the range minimum and returns it.
    [[nodiscard]] float pitch() override;
    void setPitch(float value) override;
    [[nodiscard]] int requiredCountForBatch() const override { return _requiredCountForBatch; }
    [[nodiscard]] bool isLooped() const override { return _loop; }
    [[nodiscard]] engine::AudioSource* source() const override { return _source.get(); }
    void setSource(engine::AudioSource* source) override { _source = source; }

    void playInternal(engine::AudioSource* source) override;
    void stopInternal() override;
    void playBatchInternal(engine::AudioSource* source) override;

    // Editor test hooks: play, stop and batch-play without the audio manager.
    void testPlay(engine::AudioSource* source);
    void testStop();
    void testBatch(engine::AudioSource* source);

    // Authored fields.
    std::vector<engine::Ref<engine::AudioClip>> _clips;
    std::vector<engine::Ref<engine::AudioClip>> _batch;
    int _requiredCountForBatch = 3;
    RangedFloat _volume{1.0f, 1.0f};
    RangedFloat _batchVolume{1.0f, 1.0f};
    RangedFloat _pitch{1.0f, 1.0f};
    int _pitchStepCount = 10;  // at least 1
    bool _randomClipPlay = false;
    bool _randomPitch = false;
    bool _usePitch = false;
    bool _loop = false;
    // Play state, kept while the asset is loaded.
    int _clipPlayIndex = 0;
    int _batchPlayIndex = 0;
    int _pitchStep = 0;
    engine::Ref<engine::AudioSource> _source;

    static void reflect(engine::TypeBuilder<BasicAudioSO>& t);

private:
    // The pitch of this play when the pitch varies: random, or the next step.
    void applyPitch(engine::AudioSource& source);
};

}  // namespace Telvo
