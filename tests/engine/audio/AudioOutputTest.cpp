/*
 * Plays a generated 440 Hz tone through the loopback output and measures the captured stereo mix,
 * so that pitch, level, panning and silence are checked on what would be heard. The fixture opens
 * the output and turns capture on before a source exists; tests then set up a source, advance
 * frames and compare the mix with the source's own playhead and playing state. Frames are a
 * sixtieth of a second, so 30 frames are half of the one-second tone. The sources only point at
 * the fixture's clip, which lets one test delete it in the middle of playing.
 */
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace audio_test;
using testing_support::RuntimeTest;

namespace {

class AudioOutputTest : public RuntimeTest {
protected:
    // A constructor cannot use ASSERT macros, so the kind of output obtained is kept for tests to
    // check.
    AudioOutputTest() {
        AudioOutput& out = AudioOutput::current();
        kind = out.open(AudioOutputMode::Loopback);
        out.setCapture(true);
        tone = AudioClip::create("tone", sine(440.0f, 1.0f), 1, 44100);
    }
    AudioSource& source(const char* name = "Source") {
        AudioSource& s = scene().createObject(name).addComponent<AudioSource>();
        s.clip = tone.get();
        return s;
    }
    // The mix of `n` frames, the first one dropped (the mixer ramps gains in at a start).
    std::vector<float> render(int n) {
        // This extra frame moves the playhead as well: render(n) advances the sources by n + 1
        // frames.
        frames(1);
        (void)AudioOutput::current().takeCapture();
        frames(n);
        return AudioOutput::current().takeCapture();
    }

    AudioOutput::Kind kind;
    std::unique_ptr<AudioClip> tone;
};

TEST_F(AudioOutputTest, PitchTwoDoublesTheFrequencyAndHalvesThePlayingTime) {
    ASSERT_EQ(kind, AudioOutput::Kind::Loopback);
    AudioSource& s = source();
    s.pitch = 2.0f;
    s.play();
    const std::vector<float> mix = render(12);
    EXPECT_NEAR(frequency(channel(mix, 0)), 880.0f, 30.0f);

    // One second of clip at pitch 2: still playing after 0.45 s, over after 0.5 s.
    frames(27 - 13);
    // render(12) took 13 frames and the call above brings them to 27, or 0.45 s; at pitch 2 that
    // is 0.9 s into the clip.
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.9f, 0.04f);
    // 31 frames are about 0.52 s, or 1.03 s of clip, just past its end.
    frames(4);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_LT(peak(render(3)), 1e-4f);
}

// An error another call left pending is not taken for a failure to make the source's voice.
TEST_F(AudioOutputTest, AnErrorLeftPendingByAnEarlierCallDoesNotSilenceASource) {
    ASSERT_EQ(kind, AudioOutput::Kind::Loopback);
    alSourcef(0x7fffffff, AL_GAIN, 1.0f);  // no such source: leaves an error pending
    AudioSource& s = source();
    s.play();
    EXPECT_GT(rms(channel(render(6), 0)), 0.1f);
}

TEST_F(AudioOutputTest, MixerGroupsScaleBySixDecibelsPerHalving) {
    auto& mixer = Resources::create<AudioMixer>();
    AudioMixerGroup& master = mixer.addGroup("Master");
    AudioMixerGroup& sfx = mixer.addGroup("SFX", &master);
    mixer.exposeVolume(master, "MasterVolume");
    AudioSource& s = source();
    s.loop = true;
    // The source plays into the child while only the parent's volume is exposed, so the changes
    // below show that a parent's gain reaches its children.
    s.outputAudioMixerGroup = &sfx;
    s.play();
    const float full = rms(channel(render(10), 0));
    // Fatal, because the ratio below divides by this level.
    ASSERT_GT(full, 0.05f);

    // A gain of 10^(-6.0206 / 20) is 0.5.
    ASSERT_TRUE(mixer.setFloat("MasterVolume", -6.0206f));
    const float half = rms(channel(render(10), 0));
    EXPECT_NEAR(half / full, 0.5f, 0.03f);
    float db = 0;
    EXPECT_TRUE(mixer.getFloat("MasterVolume", db));
    EXPECT_NEAR(db, -6.0206f, 1e-4f);
    EXPECT_FALSE(mixer.setFloat("NoSuchParam", 0.0f));

    // -80 dB is a gain of at most 0.0001, which takes the 0.5 tone down to about 0.00005, under
    // the limit.
    ASSERT_TRUE(mixer.setFloat("MasterVolume", -80.0f));
    EXPECT_LT(peak(render(5)), 1e-4f);
    // Matching goes by whole path segments: "Master" finds the group and "Master/SFX" beneath it,
    // but "Mast" finds neither.
    EXPECT_EQ(mixer.findMatchingGroups("Master").size(), 2u);
    EXPECT_EQ(mixer.findMatchingGroups("Master/SFX").front(), &sfx);
    EXPECT_TRUE(mixer.findMatchingGroups("Mast").empty());
}

TEST_F(AudioOutputTest, TwoDIsCentredAndThreeDFollowsTheListener) {
    SceneObject& ear = scene().createObject("Ear");
    ear.addComponent<AudioListener>();
    ear.transform().setPosition({5, 0, 5});
    AudioSource& s = source();
    s.loop = true;
    s.transform().setPosition({8, 0, 5});  // to the listener's right (+X)

    // With no spatial blend the position must not matter, so both channels should be equally loud
    // although the source is off to one side.
    s.spatialBlend = 0.0f;
    s.play();
    std::vector<float> mix = render(8);
    const float l2 = rms(channel(mix, 0)), r2 = rms(channel(mix, 1));
    ASSERT_GT(l2, 0.01f);
    EXPECT_NEAR(l2 / r2, 1.0f, 0.01f);

    // Changed while the source plays, so the new blend has to reach the running voice.
    s.spatialBlend = 1.0f;
    mix = render(8);
    EXPECT_GT(rms(channel(mix, 1)), 1.5f * rms(channel(mix, 0)));

    // Turned round, the listener has the source on its left.
    ear.transform().setRotation(math::euler({0, 180, 0}));
    mix = render(8);
    EXPECT_GT(rms(channel(mix, 0)), 1.5f * rms(channel(mix, 1)));
}

TEST_F(AudioOutputTest, PauseKeepsThePlayheadAndLoopWraps) {
    AudioSource& s = source();
    s.play();
    frames(30);
    s.pause();
    const float at = s.time();
    EXPECT_NEAR(at, 0.5f, 0.02f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_LT(peak(render(5)), 1e-4f);
    // Compared exactly: the six frames render(5) takes must not move a paused playhead at all.
    EXPECT_EQ(s.time(), at);
    s.unPause();
    frames(30);
    EXPECT_FALSE(s.isPlaying());  // the remaining half second has played

    // play() on a paused source resumes it too; on a stopped one it starts over.
    s.play();
    frames(12);
    s.pause();
    s.play();
    // 12 frames are 0.2 s; had play() started over, this would be 0.
    EXPECT_NEAR(s.time(), 0.2f, 0.02f);
    s.stop();
    s.play();
    EXPECT_EQ(s.time(), 0.0f);

    // Another clip while playing: the source stops at the end of the frame.
    auto other = AudioClip::create("other", sine(220.0f, 1.0f), 1, 44100);
    frames(3);
    s.clip = other.get();
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_NEAR(frequency(channel(render(6), 0)), 220.0f, 25.0f);
    // `other` dies at the end of this test, before the source does, so the source is given the
    // fixture's clip again.
    s.clip = tone.get();
    s.stop();

    s.loop = true;
    s.play();
    // 75 frames are 1.25 s, so the looping playhead has wrapped once and stands at 0.25 s.
    frames(75);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25f, 0.02f);
    s.stop();
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(AudioOutput::current().activeSourceCount(), 0);
}

TEST_F(AudioOutputTest, DisablingOrDestroyingASourceStopsItAndAClipCanGoFirst) {
    AudioSource& s = source();
    s.loop = true;
    s.play();
    s.sceneObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());

    AudioSource& t = source("Other");
    t.loop = true;
    t.play();
    frames(2);
    tone.reset();  // the clip goes while it is playing
    // Checked before another frame runs: deleting the clip must stop the source at once, not at
    // the next update.
    EXPECT_FALSE(t.isPlaying());
    frames(2);
    destroyImmediate(t.sceneObject());
    EXPECT_EQ(AudioOutput::current().activeSourceCount(), 0);
}

TEST_F(AudioOutputTest, AuthoredMixerBuildsItsGroups) {
    testing_support::TempDir dir;
    auto& mixer = Resources::create<AudioMixer>();
    // The second name is the parent and the number is decibels. Music's -3 dB adds to Master's -3
    // dB, giving the -6 dB checked below; Odd names a parent that does not exist.
    mixer.groups = {
        {"Master", "", -3.0f, "MasterVolume"}, {"Music", "Master", -3.0f, ""}, {"Odd", "Nope", 0, ""}};
    LogCapture log;
    mixer.awake();
    ASSERT_EQ(mixer.allGroups().size(), 3u);
    EXPECT_EQ(mixer.allGroups()[1]->path(), "Master/Music");
    EXPECT_NEAR(mixer.allGroups()[1]->gain(), decibelsToGain(-6.0f), 1e-5f);
    // A group with an unknown parent is kept as a root, with a single log entry naming that
    // parent.
    EXPECT_EQ(mixer.allGroups()[2]->parent(), nullptr);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_NE(log.entries()[0].text.find("'Nope'"), std::string::npos);
}

}  // namespace
