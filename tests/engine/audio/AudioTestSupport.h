#pragma once
// Measuring what the loopback mix renders: tones, levels and pitch of captured stereo frames.

#include <cmath>
#include <numbers>
#include <vector>

namespace audio_test {

// A mono sine of `hz` at `amplitude`, `seconds` long.
inline std::vector<float> sine(float hz, float seconds, float amplitude = 0.5f, int rate = 44100) {
    std::vector<float> s(static_cast<size_t>(seconds * static_cast<float>(rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / rate);
    return s;
}

// One channel (0 left, 1 right) of interleaved stereo frames, skipping the first `skip` frames.
inline std::vector<float> channel(const std::vector<float>& stereo, int ch, size_t skip = 0) {
    std::vector<float> out;
    for (size_t i = skip * 2 + static_cast<size_t>(ch); i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

inline float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

inline float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// Frequency from the rate of upward zero crossings.
inline float frequency(const std::vector<float>& s, int rate = 44100) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return s.empty() ? 0.0f : static_cast<float>(crossings) * rate / static_cast<float>(s.size());
}

}  // namespace audio_test
