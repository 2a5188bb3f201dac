/*
 * Turns sound files, raw bytes or ready-made samples into AudioClip objects. A load by resource
 * path goes through the asset database to the file loader registered here, which finds the file on
 * disk and passes it to decodeFile. The bytes then go through decodeBytes, where a WAV header is
 * checked, the platform's decoder runs and the result is held to limits, before create builds the
 * clip. Failures below load travel up as an error text or an exception and end as a log line and a
 * null clip.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/ClipDecoder.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace engine {

namespace {

constexpr std::array<const char*, 3> kExtensions = {".wav", ".ogg", ".flac"};

// Audio files under the assets folder become clips when an asset path names them.
std::unique_ptr<Asset> loadClipFile(const std::string& path) {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return nullptr;
    for (const char* ext : kExtensions) {
        const std::filesystem::path file = rt->options().assetsDir / (path + ext);
        std::error_code ec;
        // The error_code overload doesn't throw, so a path that can't be examined counts as absent
        // and the next extension is tried. The order of kExtensions decides between files of one
        // name: Click.wav hides Click.ogg.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::string error;
        std::unique_ptr<AudioClip> clip;
        // Nothing a file holds may end the load with an exception: the clip then plays nothing.
        try {
            clip = AudioClip::decodeFile(file, error);
        } catch (const std::exception& e) {
            error = fmt::format("{0}: {1}", file.string(), e.what());
        }
        // A file that exists but fails to decode ends the search; a later extension isn't tried as
        // a fallback.
        if (!clip) {
            Log::error(fmt::format("[AudioClip::load] '{0}{1}' could not be decoded: {2}", path, ext, error));
            return nullptr;
        }
        return clip;
    }
    return nullptr;
}

// Exists for its initialiser, which registers the loader during static initialisation, before any
// load can ask for a clip.
[[maybe_unused]] const bool kLoaderAdded = [] {
    AssetDatabase::addFileLoader(loadClipFile);
    return true;
}();

}  // namespace

AudioClip::AudioClip() = default;

AudioClip::~AudioClip() {
    // The output is looked up rather than created, since it may already be gone when a clip dies.
    // If it is there, it must drop its buffer and its pointer to this clip.
    if (AudioOutput* out = AudioOutput::find()) out->forgetClip(*this);
}

AudioClip* AudioClip::load(std::string_view resourcePath) {
    Object* found = nullptr;
    try {
        found = AssetDatabase::current().load(resourcePath);
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
    // Gives null both when nothing was found and when the path names an asset of another type.
    // After an exception, found is still null, so the message below follows the one already
    // logged.
    auto* clip = dynamic_cast<AudioClip*>(found);
    if (!clip)
        Log::error(fmt::format("[AudioClip::load] No audio clip at '{0}' (looked for .wav, .ogg and .flac)",
                               resourcePath));
    return clip;
}

namespace {

// Neither reader checks bounds: the caller must know that the bytes from `at` on exist.
std::uint32_t le32(const std::string& b, size_t at) {
    return clipdecode::le32(reinterpret_cast<const unsigned char*>(b.data() + at));
}
std::uint16_t le16(const std::string& b, size_t at) {
    return clipdecode::le16(reinterpret_cast<const unsigned char*>(b.data() + at));
}

// A WAV file's own word on its layout, checked before the decoder sees it: the decoder would
// otherwise make do with a data chunk longer than the file, odd sample sizes or a body that ends
// inside a sample frame, and play something other than what was meant. Empty when it is sound.
std::string checkWav(const std::string& b) {
    // Ogg and FLAC bytes pass through here too; the empty answer sends them on to the decoder
    // unexamined.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return {};
    bool haveFormat = false;
    unsigned channels = 0, bits = 0, blockAlign = 0, format = 0;
    // Chunks start after the 12-byte RIFF header, each with a 4-byte id and a 4-byte size. The
    // condition keeps both reads in range and the subtraction for `left` from going below zero.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint64_t size = le32(b, at + 4);
        const std::uint64_t left = b.size() - at - 8;
        if (id == "fmt ") {
            if (size < 16 || size > left) return "the format chunk is cut short";
            format = le16(b, at + 8);
            channels = le16(b, at + 10);
            blockAlign = le16(b, at + 20);
            bits = le16(b, at + 22);
            // The sub-format sits 24 bytes into the chunk body, hence the 26 bytes needed. A
            // shorter extensible chunk keeps 0xFFFE and is refused below.
            if (format == 0xFFFE && size >= 26) format = le16(b, at + 32);  // extensible: the sub-format
            haveFormat = true;
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && (bits == 32 || bits == 64);
            if (!pcm && !flt)
                return fmt::format("{0}-bit samples of format {1} are not supported (8, 16, 24 or 32-bit PCM, 32 "
                                   "or 64-bit float)",
                                   bits, format);
            // For 16-bit stereo the frame must be 2 * (16 / 8) = 4 bytes. Passing this also means
            // blockAlign isn't zero, which the remainder taken for the data chunk relies on.
            if (channels < 1 || blockAlign != channels * (bits / 8))
                return fmt::format("a sample frame of {0} bytes does not fit {1} channels of {2} bits", blockAlign,
                                   channels, bits);
        } else if (id == "data") {
            if (!haveFormat) return "the data chunk comes before the format chunk";
            if (size > left)
                return fmt::format("the data chunk claims {0} bytes but only {1} follow (the file is cut short or "
                                   "its header lies)",
                                   size, left);
            if (size % blockAlign != 0)
                return fmt::format("the data chunk's {0} bytes are not a whole number of {1}-byte sample frames",
                                   size, blockAlign);
            return {};
        }
        // Chunk bodies are padded to an even length that the size field leaves out: a size of 5
        // moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return haveFormat ? "there is no data chunk" : "there is no format chunk";
}


}  // namespace

std::unique_ptr<AudioClip> AudioClip::decodeFile(const std::filesystem::path& file, std::string& error) {
    std::string bytes;
    try {
        bytes = FileSystem::readText(file);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return decodeBytes(bytes, file, error);
}

std::unique_ptr<AudioClip> AudioClip::decodeBytes(const std::string& bytes, const std::filesystem::path& file,
                                                  std::string& error) {
    if (std::string wrong = checkWav(bytes); !wrong.empty()) {
        error = fmt::format("{0}: {1}", file.string(), wrong);
        return nullptr;
    }
    clipdecode::Decoded d;
#ifdef __EMSCRIPTEN__
    const bool ok = clipdecode::wavOrVorbis(bytes, d, error);
#else
    const bool ok = clipdecode::withSndfile(bytes, d, error);
#endif
    if (!ok) {
        error = fmt::format("{0}: {1}", file.string(), error);
        return nullptr;
    }
    // create throws on a bad channel count or rate; testing both here first reports them through
    // `error`, with the file's name. The upper limit on the rate is applied only here.
    if (d.channels < 1 || d.channels > 2) {
        error = fmt::format("{0}: {1} channels (only mono and stereo clips are supported)", file.string(),
                            d.channels);
        return nullptr;
    }
    if (d.frequency <= 0 || d.frequency > 384000) {
        error = fmt::format("{0}: no usable sample rate ({1})", file.string(), d.frequency);
        return nullptr;
    }
    return create(file.stem().string(), std::move(d.samples), d.channels, d.frequency);
}

std::unique_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
    if (channels < 1 || channels > 2)
        throw std::invalid_argument("[AudioClip::create] a clip has 1 or 2 channels");
    if (frequency <= 0) throw std::invalid_argument("[AudioClip::create] the frequency must be positive");
    auto clip = std::make_unique<AudioClip>();
    clip->setName(std::move(name));
    clip->samples_ = std::move(samples);
    // Drops a trailing partial frame, so 7 stereo samples become 6. The channel check above must
    // come first, as it rules out a remainder by zero.
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % static_cast<size_t>(channels));
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

long long AudioClip::samplesPerChannel() const noexcept {
    // channels_ starts at 1 and create admits only 1 or 2, so the division is defined even for an
    // empty clip.
    return static_cast<long long>(samples_.size()) / channels_;
}

float AudioClip::length() const noexcept {
    // Divides in double and rounds once at the end: 88200 stereo samples at 44100 are 44100
    // frames, or 1 second.
    return static_cast<float>(static_cast<double>(samplesPerChannel()) / frequency_);
}

void AudioClip::reflect(TypeBuilder<AudioClip>&) {}

ENGINE_TYPE(AudioClip, Asset)

}  // namespace engine
