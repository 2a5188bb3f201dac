// Fuzzes audio clip files (WAV, OGG/Vorbis, FLAC: whatever the decoder recognises). Checked
// properties:
// - no input crashes, hangs, trips the sanitizers or throws;
// - no input makes the decoder allocate by what a header claims (libFuzzer's RSS and malloc
//   limits catch it);
// - a refused file is refused with a message naming it; an accepted clip has 1 or 2 channels, a
//   positive rate, and whole sample frames.

#include "engine/audio/AudioClip.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

using fuzz::violated;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<engine::AudioClip> clip;
    try {
        clip = engine::AudioClip::decodeBytes(bytes, "Audio/Fuzz.wav", error);
    } catch (...) {
        violated("decoding threw");
    }
    if (!clip) {
        if (error.find("Audio/Fuzz.wav") == std::string::npos) violated("a refusal does not name the file");
        return 0;
    }
    if (clip->channels() < 1 || clip->channels() > 2 || clip->frequency() <= 0) violated("an impossible clip");
    if (clip->data().size() % static_cast<size_t>(clip->channels()) != 0) violated("a partial sample frame");
    return 0;
}
