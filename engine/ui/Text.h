#pragma once
// A text drawn in its rectangle: content, font size, alignment, wrapping and best-fit sizing.
// Texts measure themselves with the metrics of their font (the built-in DejaVu Sans table until
// a font is loaded), so preferred widths and best-fit sizes are known without drawing.

#include "engine/ui/FontMetrics.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    Text();
    ~Text() override;

    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    // Name of the font asset to draw with (the desktop player resolves it).
    std::string font = "DejaVuSans";
    // Pixels per em.
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Shrinks (or grows) the font between the two sizes to the largest that fits the rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    // Metrics to measure with; nullptr returns to the built-in table.
    void setFontMetrics(std::shared_ptr<const FontMetrics> metrics) { metrics_ = std::move(metrics); }
    [[nodiscard]] const FontMetrics& fontMetrics() const {
        return metrics_ ? *metrics_ : FontMetrics::builtIn();
    }

    // Width of the widest line, unwrapped, at `fontSize` (or the given size), at scale 1.
    [[nodiscard]] float preferredWidth() const { return preferredWidth(fontSize); }
    [[nodiscard]] float preferredWidth(int size) const;
    // Height of all lines at `fontSize`, wrapped to the rectangle's width when wrapping.
    [[nodiscard]] float preferredHeight() const;
    [[nodiscard]] Vector2 preferredSize() const override { return {preferredWidth(), preferredHeight()}; }

    // The size the text is drawn at: the best-fit size for the current rectangle, or `fontSize`.
    [[nodiscard]] int fontSizeUsed() const;
    // The lines as drawn at fontSizeUsed(), wrapped as set.
    [[nodiscard]] std::vector<std::string> lines() const;

    // The lines of the text at `size`, broken to `maxWidth` when `wrap`.
    [[nodiscard]] std::vector<std::u32string> layoutLines(int size, float maxWidth, bool wrap) const;
    // Height of `lineCount` lines at `size`.
    [[nodiscard]] float linesHeight(int lineCount, int size) const;

    static void reflect(TypeBuilder<Text>& t);

private:
    [[nodiscard]] bool fits(int size, float width, float height) const;

    std::string text_;
    std::shared_ptr<const FontMetrics> metrics_;
};

}  // namespace engine
