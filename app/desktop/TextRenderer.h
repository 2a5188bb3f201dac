#pragma once
// Text drawn with stb_truetype (the same in the desktop and the browser build): the DejaVu fonts
// read once, glyphs rasterised at each pixel size asked for, and each (text, size, style, wrap
// width, alignment) rendered once into a texture that stays while it is drawn. Textures not used
// for a few seconds are released by endFrame().

#include "app/desktop/TextureCache.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace desktop {

enum class TextStyle { Normal, Bold, Italic, BoldItalic };
enum class TextAlign { Left, Center, Right };

struct TextImage {
    Texture texture;  // white glyphs on transparent pixels, top row first
    int width = 0, height = 0;
    long long lastUsed = 0;
};

struct FontFiles {
    std::filesystem::path regular;
    std::filesystem::path bold;  // empty: the regular face drawn twice, one pixel apart
};

class TextRenderer {
public:
    // Throws std::runtime_error ("[TextRenderer::open] ...") when the regular font cannot be read
    // or is no TrueType font.
    explicit TextRenderer(FontFiles fonts);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The rendered text, or nullptr for an empty text. `wrapWidth` in pixels (0: break at new lines
    // only).
    const TextImage* render(const std::string& text, int pixelSize, TextStyle style = TextStyle::Normal,
                            int wrapWidth = 0, TextAlign align = TextAlign::Left);
    // Size in pixels of `text` on one line.
    void measure(const std::string& text, int pixelSize, TextStyle style, int& width, int& height);
    // Distance between baselines of consecutive lines.
    [[nodiscard]] int lineSkip(int pixelSize, TextStyle style = TextStyle::Normal);

    void endFrame(long long frame);

    struct Face;

private:
    struct Line {
        std::vector<char32_t> text;
        float width = 0;
    };
    [[nodiscard]] const Face& face(TextStyle style) const;
    [[nodiscard]] std::vector<Line> layout(const std::string& text, const Face& f, float scale, float extra,
                                           int wrapWidth) const;

    FontFiles files_;
    long long frame_ = 0;
    std::unique_ptr<Face> regular_, bold_;
    std::map<std::tuple<std::string, int, TextStyle, int, TextAlign>, TextImage> images_;
};

}  // namespace desktop
