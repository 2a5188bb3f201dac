#include "engine/audio/AudioClip.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>
#include <sndfile.h>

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
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::string error;
        std::unique_ptr<AudioClip> clip;
        // Nothing a file holds may end the load with an exception: the clip then plays nothing.
        try {
            clip = AudioClip::decodeFile(file, error);
        } catch (const std::exception& e) {
            error = fmt::format("{0}: {1}", file.string(), e.what());
        }
        if (!clip) {
            Log::error(fmt::format("[AudioClip::load] '{0}{1}' could not be decoded: {2}", path, ext, error));
            return nullptr;
        }
        return clip;
    }
    return nullptr;
}

[[maybe_unused]] const bool kLoaderAdded = [] {
    AssetDatabase::addFileLoader(loadClipFile);
    return true;
}();

}  // namespace

AudioClip::AudioClip() = default;

AudioClip::~AudioClip() {
    if (AudioOutput* out = AudioOutput::find()) out->forgetClip(*this);
}

AudioClip* AudioClip::load(std::string_view resourcePath) {
    Object* found = nullptr;
    try {
        found = AssetDatabase::current().load(resourcePath);
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
    auto* clip = dynamic_cast<AudioClip*>(found);
    if (!clip)
        Log::error(fmt::format("[AudioClip::load] No audio clip at '{0}' (looked for .wav, .ogg and .flac)",
                               resourcePath));
    return clip;
}

namespace {

// The decoder reads the file's bytes from memory: the file itself is read the guarded way (only a
// regular file, never a blocking open, at most the read cap).
struct MemoryFile {
    const std::string& bytes;
    sf_count_t at = 0;
};

SF_VIRTUAL_IO memoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
    };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto* m = static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(m->bytes.size());
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : size;
        const sf_count_t to = base + offset;
        if (to < 0 || to > size) return -1;
        m->at = to;
        return to;
    };
    io.read = [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto* m = static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(m->bytes.size());
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m->at));
        std::memcpy(out, m->bytes.data() + m->at, static_cast<size_t>(n));
        m->at += n;
        return n;
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* user) -> sf_count_t { return static_cast<MemoryFile*>(user)->at; };
    return io;
}

}  // namespace

namespace {

std::uint32_t le32(const std::string& b, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// A WAV file's own word on its layout, checked before the decoder sees it: the decoder would
// otherwise make do with a data chunk longer than the file, odd sample sizes or a body that ends
// inside a sample frame, and play something other than what was meant. Empty when it is sound.
std::string checkWav(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return {};
    bool haveFormat = false;
    unsigned channels = 0, bits = 0, blockAlign = 0, format = 0;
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
            if (format == 0xFFFE && size >= 26) format = le16(b, at + 32);  // extensible: the sub-format
            haveFormat = true;
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && (bits == 32 || bits == 64);
            if (!pcm && !flt)
                return fmt::format("{0}-bit samples of format {1} are not supported (8, 16, 24 or 32-bit PCM, 32 "
                                   "or 64-bit float)",
                                   bits, format);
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
        at += 8 + size + (size & 1);
    }
    return haveFormat ? "there is no data chunk" : "there is no format chunk";
}

// Longest clip decoded: ten minutes (of at most 48,000 frames a second, however high the rate). A
// clip longer than that is no sound effect or tune of ours and would only tie up memory.
constexpr double kMaxClipSeconds = 600.0;
constexpr double kMaxCountedRate = 48000.0;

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
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!f) {
        error = fmt::format("{0}: {1}", file.string(), sf_strerror(nullptr));
        return nullptr;
    }
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{f};
    if (info.channels < 1 || info.channels > 2) {
        error = fmt::format("{0}: {1} channels (only mono and stereo clips are supported)", file.string(),
                            info.channels);
        return nullptr;
    }
    if (info.samplerate <= 0 || info.samplerate > 384000 || info.frames < 0) {
        error = fmt::format("{0}: no usable sample rate ({1})", file.string(), info.samplerate);
        return nullptr;
    }
    // The header's frame count is a claim, not a size: the buffer grows with what is decoded,
    // starting from what the bytes present could hold, and stops at the longest clip allowed.
    const auto channels = static_cast<size_t>(info.channels);
    const auto maxFrames = static_cast<sf_count_t>(kMaxClipSeconds * std::min<double>(info.samplerate, kMaxCountedRate));
    std::vector<float> samples;
    samples.reserve(std::min(static_cast<size_t>(std::max<sf_count_t>(info.frames, 0)), bytes.size()) * channels);
    constexpr sf_count_t kChunk = 4096;
    std::vector<float> chunk(static_cast<size_t>(kChunk) * channels);
    sf_count_t got = 0;
    for (;;) {
        const sf_count_t n = sf_readf_float(f, chunk.data(), kChunk);
        if (n < 0) {
            error = fmt::format("{0}: {1}", file.string(), sf_strerror(f));
            return nullptr;
        }
        if (n == 0) break;
        got += n;
        if (got > maxFrames) {
            error = fmt::format("{0}: longer than {1:.0f} seconds; not decoded", file.string(), kMaxClipSeconds);
            return nullptr;
        }
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n * info.channels));
    }
    if (sf_error(f) != SF_ERR_NO_ERROR) {
        error = fmt::format("{0}: {1}", file.string(), sf_strerror(f));
        return nullptr;
    }
    if (got != info.frames) {
        error = fmt::format("{0}: the header promises {1} sample frames but {2} are there (the file is cut short or "
                            "its header lies)",
                            file.string(), info.frames, got);
        return nullptr;
    }
    return create(file.stem().string(), std::move(samples), info.channels, info.samplerate);
}

std::unique_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
    if (channels < 1 || channels > 2)
        throw std::invalid_argument("[AudioClip::create] a clip has 1 or 2 channels");
    if (frequency <= 0) throw std::invalid_argument("[AudioClip::create] the frequency must be positive");
    auto clip = std::make_unique<AudioClip>();
    clip->setName(std::move(name));
    clip->samples_ = std::move(samples);
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % static_cast<size_t>(channels));
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

long long AudioClip::samplesPerChannel() const noexcept {
    return static_cast<long long>(samples_.size()) / channels_;
}

float AudioClip::length() const noexcept {
    return static_cast<float>(static_cast<double>(samplesPerChannel()) / frequency_);
}

void AudioClip::reflect(TypeBuilder<AudioClip>&) {}

ENGINE_TYPE(AudioClip, Asset)

}  // namespace engine
