/*
 * Writes real audio files with libsndfile into a temporary asset directory and checks that the
 * engine finds, decodes and plays them. The fixture creates a runtime whose assets directory is
 * that temporary one, so a file written in a test body can be loaded by its path without the
 * extension. From there the tests follow a clip through a direct load, through a failed load that
 * leaves a source with nothing to play, and through a scene text that names the clip. The scene
 * test opens the loopback output before loading, so that it can measure what was mixed.
 */
#include "engine/assets/Scenes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

using namespace engine;

namespace {

// The container and encoding come from `format`, not from the file extension, so callers must keep
// the two in agreement. A failed open ends this helper but not the calling test, because ASSERT_NE
// merely returns from the function it stands in.
void writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int rate,
              int format) {
    // A fresh temporary directory has no Audio folder yet, and sf_open does not create one.
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // sf_writef_float counts frames, not samples: 2000 interleaved stereo samples are 1000 frames.
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    // Closing completes the header and flushes the data, so the file must be closed before a test
    // loads it.
    sf_close(f);
}

class AudioClipTest : public ::testing::Test {
protected:
    AudioClipTest() {
        RuntimeOptions o;
        o.assetsDir = assets.path();
        rt = std::make_unique<Runtime>(o);
    }
    // Declared before `rt`, so the directory exists before the runtime is given its path and is
    // removed after the runtime has gone.
    testing_support::TempDir assets;
    std::unique_ptr<Runtime> rt;
};

TEST_F(AudioClipTest, LoadsEachFormatByResourcePathOnce) {
    const std::vector<float> tone = audio_test::sine(440.0f, 0.25f, 0.5f, 22050);
    writeWav(assets.path() / "Audio/Wave.wav", tone, 1, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeWav(assets.path() / "Audio/Flac.flac", tone, 1, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    writeWav(assets.path() / "Audio/Vorbis.ogg", tone, 1, 22050, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::vector<float> stereo(2000, 0.25f);
    writeWav(assets.path() / "Audio/Stereo.wav", stereo, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    for (const char* name : {"Audio/Wave", "Audio/Flac", "Audio/Vorbis"}) {
        SCOPED_TRACE(name);
        AudioClip* c = AudioClip::load(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->channels(), 1);
        EXPECT_EQ(c->frequency(), 22050);
        EXPECT_NEAR(c->length(), 0.25f, 0.01f);
        // The 5512 samples hold just under 110 cycles. The first sample is not a crossing, so a
        // clean tone counts 109 and measures about 436 Hz; one crossing is worth 4 Hz.
        EXPECT_NEAR(audio_test::frequency(c->data(), 22050), 440.0f, 10.0f);
        // A repeated load must return the same object, not an equal copy.
        EXPECT_EQ(AudioClip::load(name), c);
    }
    AudioClip* s = AudioClip::load("Audio/Stereo");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->channels(), 2);
    EXPECT_EQ(s->samplesPerChannel(), 1000);
    EXPECT_EQ(s->name(), "Stereo");
}

TEST_F(AudioClipTest, MissingOrUndecodableFilesAreLoggedByPathAndPlayNothing) {
    testing_support::TempDir unused;
    // The extension is right and the file exists, so the path lookup succeeds and the decoding
    // fails. That separates this message from the one for a missing path.
    assets.write("Audio/Broken.wav", "RIFF this is not a wave file at all");
    LogCapture log;
    EXPECT_EQ(AudioClip::load("Audio/Broken"), nullptr);
    EXPECT_EQ(AudioClip::load("Audio/Missing"), nullptr);
    std::string all;
    // Joining the entries lets both messages be found whatever their order and whatever else was
    // logged.
    for (const LogEntry& e : log.entries()) all += e.text + "\n";
    EXPECT_NE(all.find("'Audio/Broken.wav' could not be decoded"), std::string::npos) << all;
    EXPECT_NE(all.find("No audio clip at 'Audio/Missing'"), std::string::npos) << all;

    AudioSource& src = rt->createScene("S").createObject("O").addComponent<AudioSource>();
    src.clip = AudioClip::load("Audio/Broken");
    src.play();
    EXPECT_FALSE(src.isPlaying());
    // Running frames with a null clip shows that the source does not disturb the update either.
    rt->step(2);
}

TEST_F(AudioClipTest, SceneContentNamesClipsByPathAndPlaysThemOnAwake) {
    writeWav(assets.path() / "Audio/Loop.wav", audio_test::sine(440.0f, 0.5f), 1, 44100,
             SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    AudioOutput::current().open(AudioOutputMode::Loopback);
    AudioOutput::current().setCapture(true);
    auto op = Scenes::loadFromText(
        R"({"objects":[{"id":1,"name":"Music","components":[{"type":"AudioSource","id":2,
            "fields":{"clip":{"$asset":"Audio/Loop"},"loop":true,"volume":0.5}}]}]})",
        "scenes/Music");
    // The load finishes during these frames, so the operation's result is read afterwards.
    rt->step(3);
    ASSERT_TRUE(op->isDone() && op->error().empty()) << op->error();
    auto* src = rt->find("Music")->getComponent<AudioSource>();
    ASSERT_NE(src->clip.get(), nullptr);
    EXPECT_EQ(src->clip.get(), AudioClip::load("Audio/Loop"));
    // Neither the scene text nor the test asks for playback, so the source must start by default
    // when it awakes.
    EXPECT_TRUE(src->isPlaying());
    // A 0.5 sine at volume 0.5 has an RMS of about 0.18 before any panning, so 0.05 tells sound
    // from silence without fixing the pan law.
    EXPECT_GT(audio_test::rms(audio_test::channel(AudioOutput::current().takeCapture(), 0)), 0.05f);
}

}  // namespace
