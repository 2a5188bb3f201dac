/*
 * Checks how a sound asset configures and starts the AudioSource it is handed: clip order, pitch
 * steps, random ranges, batch clips and logged misuse. The fixture supplies a manager and one
 * plain source, and the tests call play on that source and read clip, pitch and volume back from
 * it. The positions in the clip list and the pitch steps are kept in the asset between plays, so
 * earlier plays affect later ones until resetIndexes is called.
 */
#include "framework/audio/BasicAudioSO.h"

#include "tests/framework/audio/AudioFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Telvo;
using audio_test::AudioFixture;

namespace {

class BasicAudioSOTest : public AudioFixture {
protected:
    // Members are initialised in declaration order, so the manager exists before the source is
    // created.
    BasicAudioSOTest()
        : manager(makeManager(mixer)), src(scene().createObject("Src").addComponent<AudioSource>()) {}
    AudioManager& manager;
    AudioSource& src;
};

TEST_F(BasicAudioSOTest, ClipsGoInOrderAndResetIndexesStartsOver) {
    AudioClip* a = clip("A", 0.1f);
    AudioClip* b = clip("B", 0.1f);
    AudioClip* c = clip("C", 0.1f);
    BasicAudioSO& so = sound("Order", {a, b, c});
    std::vector<AudioClip*> played;
    // Four plays over three clips show the wrap back to A. The next clip in turn would be B, so
    // getting A after resetIndexes shows that the position was really cleared.
    for (int i = 0; i < 4; ++i) {
        so.play(&src);
        played.push_back(src.clip.get());
    }
    EXPECT_EQ(played, (std::vector<AudioClip*>{a, b, c, a}));
    so.resetIndexes();
    so.play(&src);
    EXPECT_EQ(src.clip.get(), a);

    so._randomClipPlay = true;
    for (int i = 0; i < 10; ++i) {
        so.play(&src);
        // The random order is not predictable, so the check is membership of the list, not a
        // sequence.
        EXPECT_TRUE(src.clip.get() == a || src.clip.get() == b || src.clip.get() == c);
    }
}

TEST_F(BasicAudioSOTest, SteppedPitchWalksItsStepsAndRandomStaysInRange) {
    BasicAudioSO& so = sound("Steps", {clip("P", 0.1f)});
    so._usePitch = true;
    so._pitch = RangedFloat(1.0f, 2.0f);
    std::vector<float> pitches;
    // The default step count splits the range 1 to 2 into ten steps of 0.1. The tenth play gets
    // 1.9, the maximum itself is not reached, and the eleventh starts again at 1.0.
    for (int i = 0; i < 11; ++i) {
        so.play(&src);
        pitches.push_back(src.pitch);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(pitches[static_cast<size_t>(i)], 1.0f + 0.1f * static_cast<float>(i), 1e-5f);
    EXPECT_EQ(pitches[10], 1.0f);

    // The steps are heard: the mix of the sixth step is 1.5 x 440 Hz.
    so.resetIndexes();
    // These plays use up steps 0 to 4, so the looped play gets 1 + 0.1 x 5 = 1.5. Looping keeps
    // the 0.1 s clip sounding while the output is rendered.
    for (int i = 0; i < 5; ++i) so.play(&src);
    so._loop = true;
    so.play(&src);
    frames(1);
    (void)AudioOutput::current().takeCapture();
    EXPECT_NEAR(audio_test::frequency(audio_test::channel(render(3), 0)), 660.0f, 25.0f);

    so._randomPitch = true;
    for (int i = 0; i < 20; ++i) {
        so.play(&src);
        EXPECT_GE(src.pitch, 1.0f);
        EXPECT_LE(src.pitch, 2.0f);
    }
    // Without _usePitch the pitch is the range minimum.
    so._usePitch = false;
    so.play(&src);
    EXPECT_EQ(src.pitch, 1.0f);
}

TEST_F(BasicAudioSOTest, PitchPropertyAndVolumeRangeSetTheSource) {
    BasicAudioSO& so = sound("P", {clip("P", 0.1f)});
    so._volume = RangedFloat(0.2f, 0.4f);
    so._loop = true;
    so.play(&src);
    EXPECT_GE(src.volume, 0.2f);
    EXPECT_LE(src.volume, 0.4f);
    EXPECT_TRUE(src.loop);
    EXPECT_EQ(so.source(), &src);

    so._pitch = RangedFloat(0.5f, 3.0f);
    // 2.5 lies inside the new range, yet reading pitch() returns the range minimum and also writes
    // it to the source. The getter has a side effect on a sound that is already playing.
    src.pitch = 2.5f;
    EXPECT_EQ(so.pitch(), 0.5f);
    EXPECT_EQ(src.pitch, 0.5f);
    so.setPitch(1.25f);
    // Setting the pitch collapses the range to one value, so the old maximum of 3 is gone.
    EXPECT_EQ(so._pitch, RangedFloat(1.25f));
    EXPECT_EQ(src.pitch, 1.25f);

    so.stop();
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(BasicAudioSOTest, MisuseAndEmptySetsAreLogged) {
    BasicAudioSO& empty = sound("Empty", {});
    BasicAudioSO& holey = sound("Holey", {nullptr});
    LogCapture log;
    // Three different failures in a fixed order: no source, a source but no clips, and a list
    // whose one entry is null. Each logs its own message and returns without throwing.
    empty.play(nullptr);
    empty.play(&src);
    holey.play(&src);
    std::vector<std::string> texts;
    for (const LogEntry& e : log.entries()) texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"[BasicAudioSO::play] Source is null!",
                                               "[BasicAudioSO::play(AudioSource)] No audio clip available.",
                                               "[BasicAudioSO::play(AudioSource)] Clip is null!"}));
    // The source is remembered even though no clip was found to play on it.
    EXPECT_EQ(empty.source(), &src);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(BasicAudioSOTest, BatchPlaysItsOwnSetOrFallsBackThroughTheManager) {
    AudioClip* normal = clip("Normal", 0.1f);
    AudioClip* batch = clip("Batch", 0.1f);
    BasicAudioSO& so = sound("B", {normal});
    so._batch.emplace_back(batch);
    so._batchVolume = RangedFloat(0.3f);
    // The batch path sets clip and volume from the batch fields, but does not record the source in
    // the asset. That is why the testStop below leaves it playing.
    so.testBatch(&src);
    EXPECT_EQ(src.clip.get(), batch);
    EXPECT_EQ(src.volume, 0.3f);
    EXPECT_TRUE(src.isPlaying());
    so.testStop();  // no _source yet: nothing
    EXPECT_TRUE(src.isPlaying());
    // Unlike testBatch, this records the source, so the following testStop has something to stop.
    so.testPlay(&src);
    EXPECT_EQ(src.clip.get(), normal);
    so.testStop();
    EXPECT_FALSE(src.isPlaying());

    BasicAudioSO& noBatch = sound("NoBatch", {normal});
    // With sound off, the fallback message is still logged, but the source stays silent. Once
    // sound is on, the same call plays and the manager lists one playing element.
    manager.setIsSoundOn(false);
    LogCapture log;
    noBatch.testBatch(&src);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text,
              "[BasicAudioSO::play(AudioSource)] No batch audio clip available. Fallback to play method.");
    EXPECT_FALSE(src.isPlaying());  // the fallback honours the sound switch
    manager.setIsSoundOn(true);
    noBatch.testBatch(&src);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(manager.playingAudioElements().size(), 1u);
}

TEST_F(BasicAudioSOTest, AuthoredFieldsReadFromAnAssetFile) {
    // Declared before the second runtime, so it is destroyed after it and the directory outlives
    // its user.
    testing_support::TempDir dir;
    RuntimeOptions o;
    o.assetsDir = dir.path();
    dir.write("data/Pop.json",
              R"({"type": "BasicAudioSO", "fields": {"_pitch": {"minValue": 1, "maxValue": 1.5},
                  "_usePitch": true, "_pitchStepCount": 5, "_clips": [null]}})");
    // Has to exist before the load, because its options point the asset lookup at the temporary
    // directory.
    Runtime other(o);
    auto* so = Resources::load<BasicAudioSO>("data/Pop");
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->_pitch, RangedFloat(1.0f, 1.5f));
    EXPECT_TRUE(so->_usePitch);
    EXPECT_EQ(so->_pitchStepCount, 5);
    // This field is absent from the JSON, so it keeps its default. The null in _clips, by
    // contrast, still counts as an entry and gives a list of size 1.
    EXPECT_EQ(so->_requiredCountForBatch, 3);
    EXPECT_EQ(so->_clips.size(), 1u);
}

}  // namespace
