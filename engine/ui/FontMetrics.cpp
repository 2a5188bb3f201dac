/*
 * Measures text from per-character advance widths held in font units. The public measuring methods
 * scale units by fontSize / unitsPerEm, and the UTF-8 form of width decodes first and then sums
 * characters. Widths below U+0100 sit in an array, the rest in a map, and characters with no entry
 * use the fallback. The built-in font is filled from a constant table on first use.
 */
#include "engine/ui/FontMetrics.h"

#include <algorithm>

namespace engine {

namespace {

// DejaVu Sans 2.37, advance widths in units of 1/2048 em.
constexpr int kDejaVuUnitsPerEm = 2048;
constexpr int kDejaVuAscender = 1901;
// Negative because it lies below the baseline; descent() flips the sign.
constexpr int kDejaVuDescender = -483;
constexpr int kDejaVuLineGap = 0;
constexpr int kDejaVuMissingGlyph = 1229;
// Entries carry no character codes, so their order is what ties them to characters. The two ranges
// follow each other directly, and builtIn() skips the gap between them.
constexpr int kDejaVuBasicLatin[] = {
    // U+0020..U+007E
    651,
    821,
    942,
    1716,
    1303,
    1946,
    1597,
    563,
    799,
    799,
    1024,
    1716,
    651,
    739,
    651,
    690,
    1303,
    1303,
    1303,
    1303,
    1303,
    1303,
    1303,
    1303,
    1303,
    1303,
    690,
    690,
    1716,
    1716,
    1716,
    1087,
    2048,
    1401,
    1405,
    1430,
    1577,
    1294,
    1178,
    1587,
    1540,
    604,
    604,
    1343,
    1141,
    1767,
    1532,
    1612,
    1235,
    1612,
    1423,
    1300,
    1251,
    1499,
    1401,
    2025,
    1403,
    1251,
    1403,
    799,
    690,
    799,
    1716,
    1024,
    1024,
    1255,
    1300,
    1126,
    1300,
    1260,
    721,
    1300,
    1298,
    569,
    569,
    1186,
    569,
    1995,
    1298,
    1253,
    1300,
    1300,
    842,
    1067,
    803,
    1298,
    1212,
    1675,
    1212,
    1212,
    1075,
    1303,
    690,
    1303,
    1716,
    // U+00A0..U+00FF
    651,
    821,
    1303,
    1303,
    1303,
    1303,
    690,
    1024,
    1024,
    2048,
    965,
    1253,
    1716,
    739,
    2048,
    1024,
    1024,
    1716,
    821,
    821,
    1024,
    1303,
    1303,
    651,
    1024,
    821,
    965,
    1253,
    1985,
    1985,
    1985,
    1087,
    1401,
    1401,
    1401,
    1401,
    1401,
    1401,
    1995,
    1430,
    1294,
    1294,
    1294,
    1294,
    604,
    604,
    604,
    604,
    1587,
    1532,
    1612,
    1612,
    1612,
    1612,
    1612,
    1716,
    1612,
    1499,
    1499,
    1499,
    1499,
    1251,
    1239,
    1290,
    1255,
    1255,
    1255,
    1255,
    1255,
    1255,
    2011,
    1126,
    1260,
    1260,
    1260,
    1260,
    569,
    569,
    569,
    569,
    1253,
    1298,
    1253,
    1253,
    1253,
    1253,
    1253,
    1716,
    1253,
    1298,
    1298,
    1298,
    1298,
    1212,
    1300,
    1212,
};

}  // namespace

// Units per em is raised to at least 1, because every scaling divides by it.
FontMetrics::FontMetrics(std::string name, int unitsPerEm, int ascender, int descender, int lineGap,
                         int fallbackAdvance)
    : name_(std::move(name)),
      unitsPerEm_(std::max(1, unitsPerEm)),
      ascender_(ascender),
      descender_(descender),
      lineGap_(lineGap),
      fallback_(fallbackAdvance) {
    // -1 rather than 0 marks a missing entry, so a character can have a real width of zero.
    latin_.fill(-1);
}

// Built once, on the first call, and shared from then on.
const FontMetrics& FontMetrics::builtIn() {
    static const FontMetrics metrics = [] {
        FontMetrics m("DejaVuSans", kDejaVuUnitsPerEm, kDejaVuAscender, kDejaVuDescender, kDejaVuLineGap,
                      kDejaVuMissingGlyph);
        char32_t c = 0x20;
        for (int units : kDejaVuBasicLatin) {
            m.setAdvance(c, units);
            // After U+007E the table goes on at U+00A0. The codes U+0080 to U+009F get no entry
            // and so measure as the fallback.
            c = (c == 0x7e) ? 0xa0 : c + 1;
        }
        return m;
    }();
    return metrics;
}

// A second call for the same character replaces the first. A width set for a control character
// below U+0020 or for U+007F is stored but not used, since advanceUnits returns 0 for those first.
void FontMetrics::setAdvance(char32_t c, int units) {
    if (c < latin_.size())
        latin_[c] = units;
    else
        others_[c] = units;
}

int FontMetrics::advanceUnits(char32_t c) const {
    if (c < 0x20 || c == 0x7f) return 0;  // control characters take no room
    if (c < latin_.size()) return latin_[c] >= 0 ? latin_[c] : fallback_;
    auto it = others_.find(c);
    return it == others_.end() ? fallback_ : it->second;
}

// For example, 'A' has 1401 units in the built-in font: at size 16 that is 1401 * 16 / 2048, about
// 10.95 pixels.
float FontMetrics::advance(char32_t c, float fontSize) const {
    return static_cast<float>(advanceUnits(c)) * fontSize / static_cast<float>(unitsPerEm_);
}

float FontMetrics::ascent(float fontSize) const {
    return static_cast<float>(ascender_) * fontSize / static_cast<float>(unitsPerEm_);
}

float FontMetrics::descent(float fontSize) const {
    return static_cast<float>(-descender_) * fontSize / static_cast<float>(unitsPerEm_);
}

// The descender is negative, so subtracting it adds its depth. Built-in font at size 16: (1901 +
// 483 + 0) * 16 / 2048 = 18.625.
float FontMetrics::lineHeight(float fontSize) const {
    return static_cast<float>(ascender_ - descender_ + lineGap_) * fontSize / static_cast<float>(unitsPerEm_);
}

float FontMetrics::width(std::u32string_view text, float fontSize) const {
    // Summed as whole units and scaled once, so rounding doesn't build up over a long text. "AB"
    // is 1401 + 1405 = 2806 units, about 21.92 pixels at size 16.
    long long units = 0;
    for (char32_t c : text) units += advanceUnits(c);
    return static_cast<float>(units) * fontSize / static_cast<float>(unitsPerEm_);
}

float FontMetrics::width(std::string_view utf8, float fontSize) const {
    return width(decodeUtf8(utf8), fontSize);
}

std::u32string FontMetrics::decodeUtf8(std::string_view s) {
    std::u32string out;
    // Each byte yields at most one character, so this is enough room.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80)
            c = b;
        else if ((b & 0xe0) == 0xc0) {
            c = b & 0x1f;
            extra = 1;
        } else if ((b & 0xf0) == 0xe0) {
            c = b & 0x0f;
            extra = 2;
        } else if ((b & 0xf8) == 0xf0) {
            c = b & 0x07;
            extra = 3;
        } else {
            // Not a valid first byte: a continuation byte on its own, or 0xF8 and above.
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The last byte of the sequence must still lie inside the text; this catches one cut off
        // at the end.
        bool ok = i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, which
            // is U+00E9.
            c = (c << 6) | (n & 0x3f);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skips only the first byte, so decoding can resume at the very next one. A cut-off E2
            // 82 therefore gives two replacement characters.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string FontMetrics::encodeUtf8(std::u32string_view text) {
    std::string out;
    // Only a lower bound: characters from U+0080 up take two to four bytes and the string grows.
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            // U+20AC, for example, splits into 2, 2 and 0x2C and becomes E2 82 AC.
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

}  // namespace engine
