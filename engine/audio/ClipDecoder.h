#pragma once
// Decoders behind AudioClip::decodeFile, for a whole audio file held in memory. The desktop and
// headless builds decode with libsndfile (WAV, OGG/Vorbis, FLAC); the browser build, which has no
// libsndfile, with our own WAV reader and stb_vorbis (WAV and OGG/Vorbis).

#include <cstdint>
#include <string>
#include <vector>

namespace engine::clipdecode {

struct Decoded {
    std::vector<float> samples;  // interleaved, -1..1
    int channels = 0;
    int frequency = 0;
};

// Little-endian fields of RIFF/WAVE headers; `p` must have 4 (or 2) readable bytes.
inline std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Longest clip decoded: ten minutes (of at most 48,000 frames a second, however high the rate). A
// clip longer than that is no sound effect or tune of ours and would only tie up memory.
constexpr double kMaxClipSeconds = 600.0;
constexpr double kMaxCountedRate = 48000.0;

// Each returns false and sets `error` (without the file name) when the bytes cannot be decoded.
bool withSndfile(const std::string& bytes, Decoded& out, std::string& error);
bool wavOrVorbis(const std::string& bytes, Decoded& out, std::string& error);

}  // namespace engine::clipdecode
