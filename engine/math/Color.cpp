/*
 * Blends colors channel by channel, alpha included, and parses hex color text.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

Color Color::lerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Color::lerp(const Color& a, const Color& b, float t) {
    return lerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

bool Color::fromHex(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 255, so the seven-character form is opaque: "#FF8000" gives about (1, 0.502,
    // 0, 1).
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        char buf[3] = {text[1 + i * 2], text[2 + i * 2], 0};
        char* end = nullptr;
        v[i] = static_cast<unsigned>(std::strtoul(buf, &end, 16));
        // A pair like "G4" stops the parse early and fails; out is not written until the pairs
        // have all passed.
        if (end != buf + 2) return false;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

}  // namespace engine
