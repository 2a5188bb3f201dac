// Writes the game's sound clips, synthesised from sine tones and noise, so that no recording of
// anyone else's is shipped. Running it again gives the same sound (the WAV files byte for byte;
// an OGG file differs only in the serial number of its stream).
//
//   build/default/bin/audiogen assets/Audio

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

using Samples = std::vector<float>;

Samples silence(float seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0f); }

// A tone gliding from `hz0` to `hz1` with a short attack and an exponential decay.
void addTone(Samples& out, float start, float seconds, float hz0, float hz1, float amp, float decay) {
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(seconds * kRate);
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = hz0 + (hz1 - hz0) * (t / seconds);
        phase += kTau * hz / kRate;
        const float attack = std::min(1.0f, t / 0.005f);
        const float release = std::min(1.0f, (seconds - t) / 0.01f);
        const float env = attack * release * std::exp(-decay * t);
        out[first + i] += amp * env * (std::sin(phase) + 0.25f * std::sin(2.0f * phase));
    }
}

// Filtered noise with a rising then falling envelope.
void addWhoosh(Samples& out, float seconds, float amp) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    out.resize(std::max(out.size(), n), 0.0f);
    std::uint32_t x = 0x12345678u;
    float low = 0;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float white = static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float cutoff = 0.02f + 0.3f * std::sin(std::numbers::pi_v<float> * t);
        low += cutoff * (white - low);
        out[i] += amp * std::sin(std::numbers::pi_v<float> * t) * low * 3.0f;
    }
}

bool write(const std::filesystem::path& file, const Samples& s, int format) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = kRate;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "audiogen: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    Samples clipped = s;
    for (float& v : clipped) v = std::clamp(v, -1.0f, 1.0f);
    const bool ok = sf_writef_float(f, clipped.data(), static_cast<sf_count_t>(clipped.size())) ==
                    static_cast<sf_count_t>(clipped.size());
    sf_close(f);
    if (ok) std::printf("%s (%.2f s)\n", file.c_str(), static_cast<double>(s.size()) / kRate);
    return ok;
}

// A four-bar loop in C major at 120 bpm: a bass line and a bell melody. Every note ends inside
// the loop, so the loop point does not click.
Samples musicLoop() {
    const float beat = 0.5f;
    Samples out = silence(16 * beat);
    const float bass[4] = {65.41f, 87.31f, 98.00f, 65.41f};  // C2 F2 G2 C2
    for (int bar = 0; bar < 4; ++bar)
        for (int b = 0; b < 4; ++b)
            addTone(out, (static_cast<float>(bar * 4 + b)) * beat, beat * 0.9f, bass[bar], bass[bar], 0.18f,
                    3.0f);
    const float melody[16] = {523.25f, 659.25f, 783.99f, 659.25f, 698.46f, 880.00f, 698.46f, 587.33f,
                              783.99f, 987.77f, 880.00f, 783.99f, 659.25f, 587.33f, 523.25f, 0.0f};
    for (int i = 0; i < 16; ++i)
        if (melody[i] > 0)
            addTone(out, static_cast<float>(i) * beat, beat * 0.95f, melody[i], melody[i], 0.12f, 4.0f);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: audiogen <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "audiogen: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    constexpr int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    bool ok = true;

    Samples click;
    addTone(click, 0, 0.06f, 1800.0f, 1200.0f, 0.5f, 60.0f);
    ok &= write(dir / "Click.wav", click, wav);

    Samples pop;
    addTone(pop, 0, 0.15f, 300.0f, 900.0f, 0.5f, 20.0f);
    ok &= write(dir / "Pop.wav", pop, wav);

    Samples coin;
    addTone(coin, 0, 0.12f, 987.77f, 987.77f, 0.35f, 10.0f);
    addTone(coin, 0.08f, 0.4f, 1318.51f, 1318.51f, 0.35f, 8.0f);
    ok &= write(dir / "Coin.wav", coin, wav);

    Samples whoosh;
    addWhoosh(whoosh, 0.5f, 0.5f);
    ok &= write(dir / "Whoosh.wav", whoosh, wav);

    ok &= write(dir / "Music_Loop.ogg", musicLoop(), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    return ok ? 0 : 1;
}
