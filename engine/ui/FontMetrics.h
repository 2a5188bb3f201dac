#pragma once
// Horizontal and vertical metrics of a font: the advance width of each character and the line
// height, in font units, scaled to a font size in pixels (the em size). Texts measure themselves
// with these; when no font has been loaded they use the built-in table for DejaVu Sans (the font
// the desktop player draws with), so measured widths match the drawn ones. Kerning is not applied.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class FontMetrics {
public:
    // `fallbackAdvance`: the advance of characters the font has no entry for.
    FontMetrics(std::string name, int unitsPerEm, int ascender, int descender, int lineGap,
                int fallbackAdvance);

    // DejaVu Sans: Basic Latin and Latin-1.
    [[nodiscard]] static const FontMetrics& builtIn();

    void setAdvance(char32_t c, int units);

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] int unitsPerEm() const noexcept { return unitsPerEm_; }
    // Pixels at `fontSize`.
    [[nodiscard]] float advance(char32_t c, float fontSize) const;
    [[nodiscard]] float ascent(float fontSize) const;
    [[nodiscard]] float descent(float fontSize) const;  // positive: below the baseline
    [[nodiscard]] float lineHeight(float fontSize) const;
    // Width of a run of UTF-8 text on one line (line breaks count as nothing).
    [[nodiscard]] float width(std::string_view utf8, float fontSize) const;
    [[nodiscard]] float width(std::u32string_view text, float fontSize) const;

    // Malformed bytes read as U+FFFD.
    [[nodiscard]] static std::u32string decodeUtf8(std::string_view utf8);
    [[nodiscard]] static std::string encodeUtf8(std::u32string_view text);

private:
    [[nodiscard]] int advanceUnits(char32_t c) const;

    std::string name_;
    int unitsPerEm_;
    int ascender_;
    int descender_;
    int lineGap_;
    int fallback_;
    std::array<int, 256> latin_;  // -1: no entry
    std::unordered_map<char32_t, int> others_;
};

}  // namespace engine
