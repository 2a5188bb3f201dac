/*
 * Holds a colour as four plain floats whose inline operators treat alpha like any other channel
 * and do not clamp, so sums and differences can leave the 0..1 range.
 */
#pragma once
// RGBA colour with components in 0..1 (linear, as authored).

#include <string>

namespace engine {

struct Color {
    // Alpha starts at 1, so a default-constructed colour is opaque black and equals black(), not
    // clear().
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    static Color lerp(const Color& a, const Color& b, float t);
    static Color lerpUnclamped(const Color& a, const Color& b, float t);
    // "#RRGGBB" or "#RRGGBBAA"; false when the text is not such a colour.
    static bool fromHex(const std::string& text, Color& out);

    // Compares the floats exactly, without a tolerance, so colours reached by different arithmetic
    // may differ.
    friend constexpr bool operator==(const Color&, const Color&) = default;
    // Fades as well as darkens: white() * 0.5f has alpha 0.5, unlike gray().
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Opaque minus opaque leaves alpha 0: white() - red() is {0, 1, 1, 0}.
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
};

}  // namespace engine
