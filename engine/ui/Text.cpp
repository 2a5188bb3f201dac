/*
 * Breaks a string into lines for a font size and width, and measures the result. layoutLines does
 * the breaking; preferredWidth, preferredHeight, fits and lines all build on it, so measured and
 * returned lines follow the same rules. With best fit on, fontSizeUsed searches for a size by
 * calling fits, which lays the text out again for each size tried. Nothing is cached, so each
 * query decodes and lays out the whole text.
 */
#include "engine/ui/Text.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

Text::Text() = default;
Text::~Text() = default;

namespace {

// The views point into `text`, which must outlive them. Empty text gives one empty paragraph, and
// "a\n" gives "a" and an empty one, so a final line break adds a line.
std::vector<std::u32string_view> paragraphs(const std::u32string& text) {
    std::vector<std::u32string_view> out;
    size_t start = 0;
    // Runs one step past the end so that the last paragraph is closed without a line break after
    // it.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            out.emplace_back(text.data() + start, i - start);
            start = i + 1;
        }
    }
    return out;
}

std::u32string_view trimEnd(std::u32string_view s) {
    while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<std::u32string> Text::layoutLines(int size, float maxWidth, bool wrap) const {
    const FontMetrics& m = fontMetrics();
    const float fs = static_cast<float>(size);
    const std::u32string all = FontMetrics::decodeUtf8(text_);
    std::vector<std::u32string> out;
    for (std::u32string_view para : paragraphs(all)) {
        if (!wrap) {
            // Without wrapping, paragraphs are taken as they are, trailing spaces included, and
            // maxWidth is not used.
            out.emplace_back(para);
            continue;
        }
        // Greedy: words go on the line while they fit. Spaces at a break are dropped; a word
        // wider than a whole line is broken between characters.
        std::u32string line;
        float lineWidth = 0;
        bool firstLine = true;
        auto emit = [&] {
            out.emplace_back(trimEnd(line));
            line.clear();
            lineWidth = 0;
            firstLine = false;
        };
        // Each pass takes the spaces from i to j and the word from j to k. With characters 10 wide
        // and a maximum of 50, "ab cd ef" fills the first line to exactly 50 with "ab cd"; adding
        // " ef" would make 80, so "ef" starts the next line.
        size_t i = 0;
        while (i < para.size()) {
            size_t j = i;
            while (j < para.size() && para[j] == U' ') ++j;
            size_t k = j;
            while (k < para.size() && para[k] != U' ') ++k;
            const std::u32string_view spaces = para.substr(i, j - i);
            const std::u32string_view word = para.substr(j, k - j);
            // The line built so far is still added after the loop; a paragraph of spaces alone
            // gives one empty line.
            if (word.empty()) break;  // trailing spaces
            const float sw = m.width(spaces, fs);
            const float ww = m.width(word, fs);
            if (!line.empty()) {
                if (lineWidth + sw + ww <= maxWidth) {
                    line.append(spaces).append(word);
                    lineWidth += sw + ww;
                    i = k;
                } else {
                    emit();
                    // The spaces are skipped and the word is not: the next pass places it on the
                    // empty line.
                    i = j;
                }
                continue;
            }
            // Indentation is kept on a paragraph's first line only.
            if (firstLine && sw + ww <= maxWidth) {
                line.append(spaces).append(word);
                // If the indentation and the word do not fit together, the branches below drop the
                // indentation.
                lineWidth = sw + ww;
            } else if (ww <= maxWidth) {
                line.append(word);
                lineWidth = ww;
            } else {
                for (char32_t c : word) {
                    const float a = m.advance(c, fs);
                    // A line takes at least one character, so even a maximum width of 0 moves
                    // forward, one character per line.
                    if (!line.empty() && lineWidth + a > maxWidth) emit();
                    line.push_back(c);
                    lineWidth += a;
                }
            }
            // The tail of a broken word stays in `line`, and the next word may join it.
            i = k;
        }
        out.emplace_back(trimEnd(line));
    }
    return out;
}

float Text::linesHeight(int lineCount, int size) const {
    if (lineCount <= 0) return 0;
    const float h = fontMetrics().lineHeight(static_cast<float>(size));
    // lineSpacing scales the steps between lines, not the first line: three lines of height 20 at
    // spacing 1.5 take 20 + 2 * 30 = 80.
    return h + static_cast<float>(lineCount - 1) * h * lineSpacing;
}

float Text::preferredWidth(int size) const {
    float w = 0;
    const FontMetrics& m = fontMetrics();
    // The width of 0 has no effect, since wrapping is off.
    for (const std::u32string& line : layoutLines(size, 0, false))
        w = std::max(w, m.width(line, static_cast<float>(size)));
    return w;
}

// Measured at fontSize, not at the size best fit would pick. Without a RectTransform there is no
// width to wrap to, so only line breaks in the text count.
float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rt;
    const float width = rt ? rt->rect().width : 0;
    return linesHeight(static_cast<int>(layoutLines(fontSize, width, wrap).size()), fontSize);
}

bool Text::fits(int size, float width, float height) const {
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    const auto lines = layoutLines(size, width, wrap);
    // Height is tested first, on lines that may include broken words; the word check below then
    // rejects those.
    if (linesHeight(static_cast<int>(lines.size()), size) > height) return false;
    const FontMetrics& m = fontMetrics();
    if (wrap) {
        // A word broken between characters does not count as fitting: every word must fit whole.
        const std::u32string all = FontMetrics::decodeUtf8(text_);
        size_t i = 0;
        while (i < all.size()) {
            while (i < all.size() && (all[i] == U' ' || all[i] == U'\n')) ++i;
            size_t k = i;
            while (k < all.size() && all[k] != U' ' && all[k] != U'\n') ++k;
            // Wrapped lines stay within the width unless a word was too wide, so testing single
            // words is enough.
            if (m.width(std::u32string_view(all).substr(i, k - i), static_cast<float>(size)) > width)
                return false;
            i = k;
        }
        return true;
    }
    for (const auto& l : lines)
        if (m.width(l, static_cast<float>(size)) > width) return false;
    return true;
}

int Text::fontSizeUsed() const {
    if (!resizeTextForBestFit) return fontSize;
    const RectTransform* rt = rectTransform();
    if (!rt) return fontSize;
    const Rect r = rt->rect();
    // The two limits may be given in either order, and the lower one is not taken below 0.
    int lo = std::max(0, std::min(resizeTextMinSize, resizeTextMaxSize));
    int hi = std::max(resizeTextMinSize, resizeTextMaxSize);
    // Even the smallest size is too big: it is used anyway. Past this line, lo is a size known to
    // fit.
    if (!fits(lo, r.width, r.height)) return lo;
    // The largest size that fits: fitting only gets harder as the size grows.
    while (lo < hi) {
        // Rounds up so that lo = mid always makes progress. From 10 to 14 with 12 the largest fit:
        // 12 fits, 13 does not, hi becomes 12 and the loop ends.
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid, r.width, r.height))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

std::vector<std::string> Text::lines() const {
    const RectTransform* rt = rectTransform();
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rt;
    const float width = rt ? rt->rect().width : 0;
    std::vector<std::string> out;
    // Laid out at the size best fit settles on, so the breaks match that size.
    for (const auto& l : layoutLines(fontSizeUsed(), width, wrap)) out.push_back(FontMetrics::encodeUtf8(l));
    return out;
}

void Text::reflect(TypeBuilder<Text>& t) {
    // The text is written through setText; the other entries are plain fields.
    t.property<std::string>(
         "text", [](const Text& x) { return x.text(); }, [](Text& x, const std::string& s) { x.setText(s); })
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .field("resizeTextMinSize", &Text::resizeTextMinSize)
        .field("resizeTextMaxSize", &Text::resizeTextMaxSize)
        .field("lineSpacing", &Text::lineSpacing)
        .field("horizontalOverflow", &Text::horizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow);
}

ENGINE_TYPE(Text, Graphic)
ENGINE_ENUM(HorizontalWrapMode, HorizontalWrapMode::Wrap, HorizontalWrapMode::Overflow)
ENGINE_ENUM(VerticalWrapMode, VerticalWrapMode::Truncate, VerticalWrapMode::Overflow)
ENGINE_ENUM(TextAnchor, TextAnchor::UpperLeft, TextAnchor::UpperCenter, TextAnchor::UpperRight,
            TextAnchor::MiddleLeft, TextAnchor::MiddleCenter, TextAnchor::MiddleRight, TextAnchor::LowerLeft,
            TextAnchor::LowerCenter, TextAnchor::LowerRight)

}  // namespace engine
