/*
 * Decodes audio files into clips of interleaved float samples and plugs that decoding into the
 * asset database. A load by resource path goes through the database to the registered file loader,
 * which finds a file by trying extensions and passes it to decodeFile. That reads the whole file
 * into memory, lets libsndfile decode it through memory callbacks, and builds the clip with
 * create, the same function that serves samples made in code.
 */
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
#include <cstring>
#include <system_error>

namespace engine {

namespace {

// The order is the priority: with both Click.wav and Click.ogg present, the .wav is used.
constexpr std::array<const char*, 3> kExtensions = {".wav", ".ogg", ".flac"};

// Audio files under the assets folder become clips when an asset path names them.
std::unique_ptr<Asset> loadClipFile(const std::string& path) {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return nullptr;
    for (const char* ext : kExtensions) {
        // The extension is appended, not substituted, so a path that already ends in .wav is
        // looked for as .wav.wav.
        const std::filesystem::path file = rt->options().assetsDir / (path + ext);
        // The error code overload keeps a missing or unreadable path from throwing; it just moves
        // on to the next extension.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::string error;
        std::unique_ptr<AudioClip> clip = AudioClip::decodeFile(file, error);
        if (!clip) {
            Log::error(fmt::format("[AudioClip::load] '{0}{1}' could not be decoded: {2}", path, ext, error));
            // A file that exists but fails to decode ends the search; later extensions are not
            // tried.
            return nullptr;
        }
        return clip;
    }
    return nullptr;
}

// Registers the loader while this file's statics are initialised, so addFileLoader must not depend
// on a runtime existing yet.
[[maybe_unused]] const bool kLoaderAdded = [] {
    AssetDatabase::addFileLoader(loadClipFile);
    return true;
}();

}  // namespace

AudioClip::AudioClip() = default;

AudioClip::~AudioClip() {
    // The output must drop its record of the clip before the samples go; with no output there is
    // nothing to tell.
    if (AudioOutput* out = AudioOutput::find()) out->forgetClip(*this);
}

AudioClip* AudioClip::load(std::string_view resourcePath) {
    Object* found = nullptr;
    try {
        found = AssetDatabase::current().load(resourcePath);
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
    // A failed load, a missing asset and an asset of another type all become null here and share
    // the message below.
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
    // A reference, so the string must outlive the decoder that reads through it.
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
        // Seeking to the very end is allowed, past it is not. With 100 bytes and the position at
        // 40, an offset of -10 from the current position gives 30, while 1 from the end gives -1
        // and leaves the position at 40.
        if (to < 0 || to > size) return -1;
        m->at = to;
        return to;
    };
    io.read = [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto* m = static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(m->bytes.size());
        // Reads are cut to what is left: asking for 32 bytes at position 90 of 100 copies 10.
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

std::unique_ptr<AudioClip> AudioClip::decodeFile(const std::filesystem::path& file, std::string& error) {
    std::string bytes;
    try {
        bytes = FileSystem::readText(file);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io = memoryIo();
    // libsndfile expects a zeroed format field when opening for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!f) {
        // With no handle to ask, the null argument fetches the error of the failed open.
        error = fmt::format("{0}: {1}", file.string(), sf_strerror(nullptr));
        return nullptr;
    }
    // Closes the handle on every return below. Declared after `memory` and `bytes`, it is
    // destroyed first, so the callbacks' data is still alive during the close.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{f};
    if (info.channels < 1 || info.channels > 2) {
        error = fmt::format("{0}: {1} channels (only mono and stereo clips are supported)", file.string(),
                            info.channels);
        return nullptr;
    }
    if (info.samplerate <= 0 || info.frames < 0) {
        error = fmt::format("{0}: no sample rate", file.string());
        return nullptr;
    }
    // One second of stereo at 44100 Hz takes 88200 floats; sf_readf_float counts frames, not
    // single samples.
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, samples.data(), info.frames);
    if (got < 0) {
        error = fmt::format("{0}: {1}", file.string(), sf_strerror(f));
        return nullptr;
    }
    // Trims the buffer when fewer frames were decoded than the header announced, so no silent tail
    // remains.
    samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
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
    // Drops an incomplete last frame: 7 samples in stereo become 6, which keeps the size a
    // multiple of the channel count.
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % static_cast<size_t>(channels));
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

long long AudioClip::samplesPerChannel() const noexcept {
    return static_cast<long long>(samples_.size()) / channels_;
}

float AudioClip::length() const noexcept {
    // Divides in double and narrows last: 66150 frames at 44100 Hz give 1.5 seconds.
    return static_cast<float>(static_cast<double>(samplesPerChannel()) / frequency_);
}

void AudioClip::reflect(TypeBuilder<AudioClip>&) {}

ENGINE_TYPE(AudioClip, Asset)

}  // namespace engine
