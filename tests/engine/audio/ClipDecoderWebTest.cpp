// The browser build's decoder (our WAV reader and stb_vorbis) against libsndfile, the desktop's,
// on files libsndfile writes and on the game's own clips.
#include "engine/audio/ClipDecoder.h"
#include "engine/platform/FileSystem.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

// Returns the encoded file's bytes, or an empty string if it cannot be opened. Because it returns
// a value it cannot use ASSERT_NE, so the null handle is reported and then tested by hand.
std::string encode(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
                   int rate, int format) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (!f) return {};
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(f);
    // Read only after sf_close, which finishes the header and flushes the data.
    return FileSystem::readText(file);
}

// Looks only at the part both have in common, so a shorter decode would go unnoticed here; the
// caller compares the lengths separately.
float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float d = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// Decodes the same bytes with both decoders and compares channels, rate, length and samples.
// `tolerance` is the largest difference for a single sample, `frameSlack` the largest difference
// in length, in frames.
void expectSameAsSndfile(const std::string& bytes, float tolerance, size_t frameSlack) {
    clipdecode::Decoded ours, theirs;
    std::string error;
    ASSERT_TRUE(clipdecode::wavOrVorbis(bytes, ours, error)) << error;
    ASSERT_TRUE(clipdecode::withSndfile(bytes, theirs, error)) << error;
    EXPECT_EQ(ours.channels, theirs.channels);
    EXPECT_EQ(ours.frequency, theirs.frequency);
    // Divides by the channel count, so it is meant only for results whose decode succeeded.
    const auto n = [](const clipdecode::Decoded& d) {
        return d.samples.size() / static_cast<size_t>(d.channels);
    };
    // The smaller is taken from the larger because the counts are unsigned and a negative
    // difference would wrap round.
    EXPECT_LE(std::max(n(ours), n(theirs)) - std::min(n(ours), n(theirs)), frameSlack);
    EXPECT_LE(largestDifference(ours.samples, theirs.samples), tolerance);
}

}  // namespace

TEST(ClipDecoderWeb, ReadsWhatSndfileWritesAsSndfileReadsIt) {
    testing_support::TempDir dir;
    std::vector<float> tone = audio_test::sine(440.0f, 0.2f, 0.6f, 22050);
    std::vector<float> stereo;
    for (size_t i = 0; i < tone.size(); ++i) {
        stereo.push_back(tone[i]);
        // The right channel is inverted and at half level, so swapped or merged channels cannot
        // pass for correct ones.
        stereo.push_back(-0.5f * tone[i]);
    }
    struct Case {
        const char* name;
        int format;
        int channels;
        float tolerance;
        size_t frameSlack;
    };
    // Integer formats may differ by float rounding only, and float samples not at all. The Vorbis
    // tolerance of 2e-4 is between six and seven 16-bit steps of 1/32768.
    const Case cases[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 1e-6f, 0},
        {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1e-6f, 0},
        {"s16-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1e-6f, 0},
        {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 1e-6f, 0},
        {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 1e-6f, 0},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 0.0f, 0},
        {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 1e-6f, 0},
        // Both decode Vorbis exactly; ours goes through 16-bit samples.
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 2e-4f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes =
            encode(dir.path() / c.name, c.channels == 2 ? stereo : tone, c.channels, 22050, c.format);
        expectSameAsSndfile(bytes, c.tolerance, c.frameSlack);
    }
}

TEST(ClipDecoderWeb, DecodesTheGamesClipsLikeTheDesktop) {
    const std::filesystem::path audio = std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets" / "Audio";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(audio)) {
        const std::string ext = entry.path().extension().string();
        // Other files in the directory are passed over, and subdirectories are not searched.
        if (ext != ".wav" && ext != ".ogg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        expectSameAsSndfile(FileSystem::readText(entry.path()), ext == ".ogg" ? 2e-4f : 1e-6f, 0);
        ++files;
    }
    // Without this an empty directory would let the test pass with nothing compared.
    EXPECT_GE(files, 5);
}

TEST(ClipDecoderWeb, RefusesDamagedAndOtherFilesWithAReason) {
    testing_support::TempDir dir;
    // 0.05 s at 8000 Hz is 400 samples, or 800 bytes of data after a 44-byte header. Cutting the
    // file in half at 422 bytes therefore keeps the format and breaks off inside the data.
    const std::string wav = encode(dir.path() / "a.wav", audio_test::sine(440.0f, 0.05f, 0.5f, 8000), 1, 8000,
                                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string flac = encode(dir.path() / "a.flac", audio_test::sine(440.0f, 0.05f, 0.5f, 8000), 1,
                                    8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const std::string adpcm = encode(dir.path() / "ima.wav", audio_test::sine(440.0f, 0.05f, 0.5f, 8000), 1,
                                     8000, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM);
    std::string dataFirst = wav;
    // Swap the "fmt " chunk's name for an unknown one: the data then has no format before it.
    dataFirst.replace(dataFirst.find("fmt "), 4, "junk");
    struct Case {
        const char* name;
        std::string bytes;
        // Only a part of the message that must appear in the error, so the wording around it is
        // free to change.
        const char* reason;
    };
    const Case cases[] = {
        {"a truncated chunk", wav.substr(0, wav.size() / 2), "runs past the end"},
        {"data without a format", dataFirst, "before its format"},
        {"a compressed WAV", adpcm, "unsupported WAV encoding"},
        {"FLAC", flac, "neither a WAV nor an Ogg/Vorbis"},
        {"nothing", std::string(), "neither a WAV nor an Ogg/Vorbis"},
        {"a damaged Ogg", std::string("OggS") + std::string(200, 'x'), "not a readable Ogg/Vorbis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipdecode::Decoded d;
        std::string error;
        EXPECT_FALSE(clipdecode::wavOrVorbis(c.bytes, d, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
