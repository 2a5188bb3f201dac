#pragma once
// A decoded sound: interleaved 32-bit float samples at a sample rate, one or two channels.
// Clips are assets loaded by resource path ("Audio/Click" finds assets/Audio/Click.wav, .ogg or
// .flac) or made in code from samples. A mono clip can be placed in 3D; a stereo clip is heard as
// it is. The output uploads a clip to the device the first time a source plays it.

#include "engine/assets/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class AudioClip : public Asset {
public:
    AudioClip();
    ~AudioClip() override;

    // The clip at `resourcePath` under the assets folder (the file extension is left out), loaded
    // once and kept for the run; nullptr when there is no such file or it cannot be decoded, in
    // which case the log names the path.
    static AudioClip* load(std::string_view resourcePath);
    // Decodes a WAV, OGG/Vorbis or FLAC file. On failure returns nullptr and sets `error` to a
    // message naming the file.
    // The file is read through the guarded reader; buffers grow with what is decoded, never with
    // what a header claims, and a header that disagrees with the body is refused.
    static std::unique_ptr<AudioClip> decodeFile(const std::filesystem::path& file, std::string& error);
    // decodeFile of bytes already read; `file` names them in messages and gives the clip's name.
    static std::unique_ptr<AudioClip> decodeBytes(const std::string& bytes, const std::filesystem::path& file,
                                                  std::string& error);
    // A clip of `samples` (interleaved when `channels` is 2) at `frequency` samples per second.
    static std::unique_ptr<AudioClip> create(std::string name, std::vector<float> samples, int channels,
                                             int frequency);

    [[nodiscard]] int channels() const noexcept { return channels_; }
    [[nodiscard]] int frequency() const noexcept { return frequency_; }
    // Sample frames (one sample per channel each).
    [[nodiscard]] long long samplesPerChannel() const noexcept;
    // Seconds at pitch 1.
    [[nodiscard]] float length() const noexcept;
    [[nodiscard]] const std::vector<float>& data() const noexcept { return samples_; }

    static void reflect(TypeBuilder<AudioClip>& t);

private:
    friend class AudioOutput;
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
    unsigned buffer_ = 0;  // the device buffer, 0 until first played; owned by the output
};

}  // namespace engine
