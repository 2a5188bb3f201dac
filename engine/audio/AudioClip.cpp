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
        std::unique_ptr<AudioClip> clip = AudioClip::decodeFile(file, error);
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

std::unique_ptr<AudioClip> AudioClip::decodeFile(const std::filesystem::path& file, std::string& error) {
    std::string bytes;
    try {
        bytes = FileSystem::readText(file);
    } catch (const std::exception& e) {
        error = e.what();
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
    if (d.channels < 1 || d.channels > 2) {
        error = fmt::format("{0}: {1} channels (only mono and stereo clips are supported)", file.string(),
                            d.channels);
        return nullptr;
    }
    if (d.frequency <= 0) {
        error = fmt::format("{0}: no sample rate", file.string());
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
