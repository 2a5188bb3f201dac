/*
 * Writes small audio files into a temporary assets directory, loads them back by resource path,
 * and checks what the clip reports. Good files must decode to the right shape and pitch and be
 * cached; broken ones must give a null clip, a log message naming the file, and a source that
 * stays silent. Files with lying headers are made by taking a valid WAV and patching bytes at
 * fixed offsets, or by building a bare FLAC header by hand. The last test goes the whole way, from
 * scene text through the asset reference to sound in the captured loopback mix.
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

// Writes interleaved samples through libsndfile; `format` picks both container and encoding, so
// the file extension has to agree with it by the caller's care. The function returns void because
// ASSERT_NE needs that, and a failed assertion leaves only this helper, not the test that called
// it.
void writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int rate,
              int format) {
    // libsndfile does not create missing directories, so "Audio" has to exist before the open.
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // The count is in frames, not samples: 2000 interleaved stereo values are 1000 frames.
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(f);
}

class AudioClipTest : public ::testing::Test {
protected:
    AudioClipTest() {
        RuntimeOptions o;
        o.assetsDir = assets.path();
        rt = std::make_unique<Runtime>(o);
    }
    // Declared before `rt` so that the directory exists when the constructor hands its path to the
    // runtime, and is removed only after the runtime has gone.
    testing_support::TempDir assets;
    std::unique_ptr<Runtime> rt;
};

TEST_F(AudioClipTest, LoadsEachFormatByResourcePathOnce) {
    // 0.25 s at 22050 Hz truncates to 5512 samples, hence the small tolerance on the length below.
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
        // Counting crossings over a quarter second resolves about 4 Hz per crossing, so the 10 Hz
        // tolerance allows for a cycle or two lost at the ends.
        EXPECT_NEAR(audio_test::frequency(c->data(), 22050), 440.0f, 10.0f);
        // A second load must return the same object, not another decode of the file.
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
    assets.write("Audio/Broken.wav", "RIFF this is not a wave file at all");
    // The capture has to be in place before the loads, since they write the messages checked
    // below.
    LogCapture log;
    EXPECT_EQ(AudioClip::load("Audio/Broken"), nullptr);
    EXPECT_EQ(AudioClip::load("Audio/Missing"), nullptr);
    std::string all;
    for (const LogEntry& e : log.entries()) all += e.text + "\n";
    EXPECT_NE(all.find("'Audio/Broken.wav' could not be decoded"), std::string::npos) << all;
    EXPECT_NE(all.find("No audio clip at 'Audio/Missing'"), std::string::npos) << all;

    AudioSource& src = rt->createScene("S").createObject("O").addComponent<AudioSource>();
    src.clip = AudioClip::load("Audio/Broken");
    src.play();
    EXPECT_FALSE(src.isPlaying());
    // Stepping on with a null clip on the source checks that the update copes with it too.
    rt->step(2);
}

// A FLAC file that is only its stream header: "fLaC" and a STREAMINFO block claiming `frames`
// 16-bit stereo sample frames at 44.1 kHz, 42 bytes in all.
std::string flacHeaderOnly(std::uint64_t frames) {
    std::string b = "fLaC";
    // Appending a list of chars keeps the zero bytes; a string literal would end at the first one.
    b += {'\x80', '\0', '\0', '\x22'};  // the last metadata block, STREAMINFO, 34 bytes
    // The minimum and maximum block size are 0x1000 each; the six zeros after them leave the frame
    // sizes unknown.
    b += {'\x10', '\0', '\x10', '\0', '\0', '\0', '\0', '\0', '\0', '\0'};  // block sizes 4096
    // One 64-bit field holds, from the top, 20 bits of rate, 3 of channels less one, 5 of bits per
    // sample less one, and 36 of frame count. So 1 stands for stereo and 15 for 16 bits, and the
    // mask keeps a large count out of the bits above it.
    const std::uint64_t packed = (std::uint64_t{44100} << 44) | (std::uint64_t{1} << 41) | (std::uint64_t{15} << 36) |
                                 (frames & ((std::uint64_t{1} << 36) - 1));
    // FLAC stores numbers big-endian, so the highest byte goes first.
    for (int i = 7; i >= 0; --i) b += static_cast<char>((packed >> (8 * i)) & 0xFF);
    b += std::string(16, '\0');  // no checksum of the samples
    return b;
}

// Overwrites four bytes in place, lowest first as RIFF has them: 0xFFFFFFF0 becomes F0 FF FF FF.
// The string must already reach `at + 3`, as nothing is checked here.
void put32(std::string& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Files whose header says something other than what they hold, or a format no clip of ours uses:
// each is refused with the file's name and what is wrong, plays nothing, and the load never throws
// or allocates what the header claims.
TEST_F(AudioClipTest, FilesWhoseHeaderLiesAreRefusedByNameAndPlayNothing) {
    const std::vector<float> tone = audio_test::sine(440.0f, 0.25f, 0.5f, 22050);
    const auto good = assets.path() / "good.wav";
    writeWav(good, tone, 1, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string wav = testing_support::readFile(good);
    // The patches below rest on this layout: bits per sample at 34, data size at 40, first sample
    // at 44.
    ASSERT_EQ(wav.compare(36, 4, "data"), 0);  // the layout libsndfile writes: fmt at 12, data at 36

    // The header still claims all 11024 data bytes, but 2/5 of the 11068-byte file is 4427, which
    // leaves 4383 after the header.
    std::string cut = wav.substr(0, wav.size() * 2 / 5);
    std::string huge = wav;
    put32(huge, 40, 0xFFFFFFF0u);
    std::string sevenBits = wav;
    sevenBits[34] = 7;
    // The size field is rewritten to match the shortened body, 11023 bytes, so the only thing
    // wrong is the half sample at the end.
    std::string oddBody = wav.substr(0, wav.size() - 1);
    put32(oddBody, 40, static_cast<std::uint32_t>(oddBody.size() - 44));
    const struct {
        const char* name;
        std::string bytes;
        std::string fault;
    } cases[] = {
        {"Flac28.flac", flacHeaderOnly(std::uint64_t{1} << 28), "the header promises 268435456 sample frames but 0"},
        {"Flac34.flac", flacHeaderOnly((std::uint64_t{1} << 34) - 1), "sample frames but 0 are there"},
        {"Cut.wav", cut, "only " + std::to_string(cut.size() - 44) + " follow (the file is cut short"},
        {"Huge.wav", huge, "the data chunk claims 4294967280 bytes"},
        {"Seven.wav", sevenBits, "7-bit samples of format 1 are not supported"},
        {"Odd.wav", oddBody, "bytes are not a whole number of 2-byte sample frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        assets.write(std::string("Audio/") + c.name, c.bytes);
        // Resource paths carry no extension: "Flac28.flac" is asked for as "Audio/Flac28", while
        // the log must name the file in full.
        const std::string resource = std::string("Audio/") + std::string(c.name).substr(0, std::string(c.name).find('.'));
        LogCapture log;
        AudioClip* clip = nullptr;
        EXPECT_NO_THROW(clip = AudioClip::load(resource));
        EXPECT_EQ(clip, nullptr);
        EXPECT_EQ(log.countContaining(std::string("'Audio/") + c.name + "' could not be decoded"), 1);
        EXPECT_EQ(log.countContaining(c.fault), 1) << (log.entries().empty() ? "" : log.entries()[0].text);
    }
}

TEST_F(AudioClipTest, SceneContentNamesClipsByPathAndPlaysThemOnAwake) {
    writeWav(assets.path() / "Audio/Loop.wav", audio_test::sine(440.0f, 0.5f), 1, 44100,
             SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Output and capture are set up before the scene loads, because the source starts by itself
    // when it wakes.
    AudioOutput::current().open(AudioOutputMode::Loopback);
    AudioOutput::current().setCapture(true);
    auto op = Scenes::loadFromText(
        R"({"objects":[{"id":1,"name":"Music","components":[{"type":"AudioSource","id":2,
            "fields":{"clip":{"$asset":"Audio/Loop"},"loop":true,"volume":0.5}}]}]})",
        "scenes/Music");
    // The load finishes as the runtime steps, so its result can be looked at only after this.
    rt->step(3);
    ASSERT_TRUE(op->isDone() && op->error().empty()) << op->error();
    auto* src = rt->find("Music")->getComponent<AudioSource>();
    ASSERT_NE(src->clip.get(), nullptr);
    EXPECT_EQ(src->clip.get(), AudioClip::load("Audio/Loop"));
    EXPECT_TRUE(src->isPlaying());
    EXPECT_GT(audio_test::rms(audio_test::channel(AudioOutput::current().takeCapture(), 0)), 0.05f);
}

}  // namespace
