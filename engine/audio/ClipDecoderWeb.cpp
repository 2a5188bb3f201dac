/*
 * Turns a whole audio file held in memory into interleaved float samples plus channel count and
 * rate. The entry point at the end clears the result, looks at the leading magic bytes and hands
 * the buffer to one of two readers: a RIFF chunk walker written here, or stb_vorbis for Ogg. Both
 * scale integer samples by the magnitude of their most negative value, so that value becomes -1.
 * On failure the result may be partly filled, so callers should use it only after true.
 */
#include "engine/audio/ClipDecoder.h"

#include <stb_vorbis.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace engine::clipdecode {

namespace {

// RIFF/WAVE: integer PCM of 8, 16, 24 or 32 bits, or 32-bit float (also inside WAVE_FORMAT_EXTENSIBLE).
bool readWav(const std::string& bytes, Decoded& out, std::string& error) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    int format = 0, bits = 0;
    bool haveFormat = false;
    // Starts past the 12-byte RIFF header that wavOrVorbis has checked. The condition guarantees a
    // full 8-byte chunk header, so size - body below cannot wrap around.
    for (size_t at = 12; at + 8 <= size;) {
        const std::string_view id(bytes.data() + at, 4);
        const size_t length = le32(b + at + 4);
        const size_t body = at + 8;
        if (length > size - body) {
            error = "a WAV chunk runs past the end of the file";
            return false;
        }
        if (id == "fmt " && length >= 16) {
            format = le16(b + body);
            out.channels = le16(b + body + 2);
            out.frequency = static_cast<int>(le32(b + body + 4));
            bits = le16(b + body + 14);
            // The extensible format keeps the actual encoding in the first two bytes of its
            // sub-format field, at offset 24, hence at least 26 bytes.
            if (format == 0xFFFE && length >= 26) format = le16(b + body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "the WAV data comes before its format";
                return false;
            }
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && bits == 32;
            if (!pcm && !flt) {
                error = "unsupported WAV encoding (integer PCM or 32-bit float only)";
                return false;
            }
            // Must come before the division by frameBytes, which would be zero; the caller gets a
            // result with no channels and no samples.
            if (out.channels < 1) return true;
            const size_t step = static_cast<size_t>(bits / 8);
            const size_t frameBytes = step * static_cast<size_t>(out.channels);
            // Whole frames only: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, so 4 samples,
            // and the last 2 bytes are dropped.
            const size_t count = length / frameBytes * static_cast<size_t>(out.channels);
            out.samples.resize(count);
            const unsigned char* p = b + body;
            for (size_t i = 0; i < count; ++i, p += step) {
                float v = 0;
                if (flt) {
                    std::memcpy(&v, p, 4);
                } else if (bits == 8) {
                    // 8-bit WAV is unsigned with silence at 128: 0 gives -1, 128 gives 0.
                    v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
                } else if (bits == 16) {
                    v = static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f;
                } else if (bits == 24) {
                    // Placing the three bytes at the top and shifting back down extends the sign:
                    // 00 00 80 becomes 0x80000000, then -8388608, so -1.
                    const auto s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                             static_cast<std::uint32_t>(p[1]) << 16 |
                                                             static_cast<std::uint32_t>(p[2]) << 24) >>
                                   8;
                    v = static_cast<float>(s) / 8388608.0f;
                } else {
                    v = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(le32(p))) /
                                           2147483648.0);
                }
                out.samples[i] = v;
            }
            return true;
        }
        at = body + length + (length & 1);  // chunks are padded to even sizes
    }
    error = "a WAV file without a data chunk";
    return false;
}

bool readVorbis(const std::string& bytes, Decoded& out, std::string& error) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        error = "not a readable Ogg/Vorbis stream";
        return false;
    }
    out.channels = channels;
    out.frequency = rate;
    out.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<float>(pcm[i]) / 32768.0f;
    // stb_vorbis allocates the buffer with malloc and leaves it to the caller to release.
    std::free(pcm);
    return true;
}

}  // namespace

bool wavOrVorbis(const std::string& bytes, Decoded& out, std::string& error) {
    out = Decoded{};
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0)
        return readWav(bytes, out, error);
    if (bytes.size() >= 4 && bytes.compare(0, 4, "OggS") == 0) return readVorbis(bytes, out, error);
    error = "neither a WAV nor an Ogg/Vorbis file (this build reads no other format)";
    return false;
}

}  // namespace engine::clipdecode
