/*
 * Turns UTF-8 strings into textures of white glyphs with the coverage in alpha, and keeps each one
 * in a map until it goes unused. render() looks its arguments up in the map first; on a miss it
 * picks a face, has layout() break the text into measured lines, rasterises the glyphs into one
 * alpha buffer and uploads that through TextureCache. Line breaking, measuring and drawing all add
 * up the same Face::advance, so their widths agree. endFrame() stores the frame number that
 * render() stamps on images and deletes those stamped too long ago, so a pointer from render()
 * must not be kept across it.
 */
#include "app/desktop/TextRenderer.h"

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include <fmt/format.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace desktop {

namespace {
constexpr int kMinSize = 4;
constexpr int kMaxSize = 512;
// endFrame() looks only at multiples of 60, so release comes a little later than this: an image
// stamped 100 goes at frame 420.
constexpr long long kIdleFrames = 300;
// The slant of the italic styles (the DejaVu faces in use have no italic file of their own here).
constexpr float kItalicShear = 0.2f;

// One code point from UTF-8 at `i`, which moves past it; malformed bytes read as U+FFFD.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    // The caller guarantees i < s.size(). For the bytes E2 82 AC, `more` is 2, the mask 0x0F
    // leaves 2, and the two following bytes make it 0x82 and then 0x20AC.
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    char32_t cp = c & (0x3F >> more);
    for (; more > 0; --more) {
        // The byte that breaks the sequence is not consumed, so it is decoded by itself on the
        // next call and a cut-off character does not swallow its neighbour.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}
}  // namespace

// `info` keeps a pointer into `bytes`, so `bytes` must stay unchanged and alive for as long as the
// face is used.
struct TextRenderer::Face {
    std::string bytes;  // stb_truetype reads the font in place
    stbtt_fontinfo info{};
    // The descent is negative for a font that reaches below the baseline, which is why the code
    // below negates or subtracts it.
    int ascent = 0, descent = 0, lineGap = 0;  // font units

    [[nodiscard]] float scale(int pixelSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    }
    // `extra`: added to every advance (one pixel for a bold drawn from the regular face).
    [[nodiscard]] float advance(char32_t cp, float s, float extra) const {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
        // Advances are summed without kerning. The left side bearing is not needed, because the
        // glyph's bitmap box already includes it.
        return static_cast<float>(adv) * s + extra;
    }
};

namespace {
std::unique_ptr<TextRenderer::Face> openFace(const std::filesystem::path& file) {
    auto f = std::make_unique<TextRenderer::Face>();
    try {
        f->bytes = engine::FileSystem::readText(file);
    } catch (const std::exception& e) {
        throw std::runtime_error(
            fmt::format("[TextRenderer::open] cannot read the font '{0}': {1}", file.string(), e.what()));
    }
    const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    // The offset is negative when the bytes are not recognised as a font, and has to be tested
    // before stbtt_InitFont reads at it.
    if (offset < 0 || !stbtt_InitFont(&f->info, data, offset))
        throw std::runtime_error(
            fmt::format("[TextRenderer::open] '{0}' is not a TrueType font", file.string()));
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
    return f;
}
}  // namespace

TextRenderer::TextRenderer(FontFiles fonts) : files_(std::move(fonts)) {
    // Outside the try block: without a regular face nothing can be drawn, so the exception leaves
    // the constructor. A missing bold face only leaves bold_ null, which face(), render() and
    // measure() check.
    regular_ = openFace(files_.regular);
    if (!files_.bold.empty()) {
        try {
            bold_ = openFace(files_.bold);
        } catch (const std::exception& e) {
            engine::Log::errorFormat("{0}; bold text is drawn from the regular face", e.what());
        }
    }
}

TextRenderer::~TextRenderer() {
    // Deletes OpenGL textures, so the context must still be current here.
    for (auto& [key, img] : images_) TextureCache::destroy(img.texture);
}

const TextRenderer::Face& TextRenderer::face(TextStyle style) const {
    const bool bold = style == TextStyle::Bold || style == TextStyle::BoldItalic;
    return bold && bold_ ? *bold_ : *regular_;
}

std::vector<TextRenderer::Line> TextRenderer::layout(const std::string& text, const Face& f, float scale,
                                                     float extra, int wrapWidth) const {
    // There is at least one line from the start, so lines.back() is valid and render() can
    // subtract one from the count.
    std::vector<Line> lines(1);
    // Greedy wrapping at spaces; a word longer than the width is broken where it overflows.
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text, i);
        if (cp == U'\n') {
            lines.emplace_back();
            lastSpace = std::string::npos;
            continue;
        }
        Line& line = lines.back();
        const float adv = f.advance(cp, scale, extra);
        // With advances of 10 and a wrap width of 40, "ab cd" overflows at 'd' (50 > 40): the line
        // is cut to "ab" and 'c' moves down, where 'd' joins it. A space never causes a break but
        // hangs over the edge, and a line takes at least one code point however narrow the width.
        if (wrapWidth > 0 && line.width + adv > static_cast<float>(wrapWidth) && !line.text.empty() &&
            cp != U' ') {
            Line next;
            if (lastSpace != std::string::npos) {
                // The space at the break goes to neither line. Without a space `next` stays empty
                // and starts with the code point that overflowed.
                next.text.assign(line.text.begin() + static_cast<std::ptrdiff_t>(lastSpace) + 1,
                                 line.text.end());
                line.text.resize(lastSpace);
            }
            line.width = 0;
            for (char32_t c : line.text) line.width += f.advance(c, scale, extra);
            for (char32_t c : next.text) next.width += f.advance(c, scale, extra);
            // push_back may move the lines in memory, so `line` must not be used after it;
            // `target` is fetched anew for that reason.
            lines.push_back(std::move(next));
            lastSpace = std::string::npos;
        }
        Line& target = lines.back();
        if (cp == U' ') lastSpace = target.text.size();
        target.text.push_back(cp);
        target.width += adv;
    }
    return lines;
}

const TextImage* TextRenderer::render(const std::string& text, int pixelSize, TextStyle style, int wrapWidth,
                                      TextAlign align) {
    if (text.empty()) return nullptr;
    // Sizes and widths are normalised before the key is made, so sizes 1 and 4 share one image, as
    // do all wrap widths below zero and zero.
    pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
    wrapWidth = std::max(wrapWidth, 0);
    auto key = std::make_tuple(text, pixelSize, style, wrapWidth, align);
    auto it = images_.find(key);
    if (it != images_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    const Face& f = face(style);
    const bool synthesizedBold = (style == TextStyle::Bold || style == TextStyle::BoldItalic) && !bold_;
    // The extra pixel of advance makes room for the second copy of each glyph, drawn one pixel to
    // the right.
    const float extra = synthesizedBold ? 1.0f : 0.0f;
    const bool italic = style == TextStyle::Italic || style == TextStyle::BoldItalic;
    const float scale = f.scale(pixelSize);
    const std::vector<Line> lines = layout(text, f, scale, extra, wrapWidth);
    const int ascent = static_cast<int>(std::ceil(static_cast<float>(f.ascent) * scale));
    const int height1 = ascent + static_cast<int>(std::ceil(static_cast<float>(-f.descent) * scale));
    const int skip = lineSkip(pixelSize, style);
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // Room for the largest shear. With an ascent of 20 this is 4 pixels: the loop below shifts the
    // top row by 4, the baseline by 2 and a row 20 below it by 0.
    const int slant = italic ? static_cast<int>(std::ceil(static_cast<float>(ascent) * kItalicShear)) : 0;
    TextImage img;
    // At least one pixel each way, so that a text without any width still gives a valid texture.
    img.width = std::max(1, static_cast<int>(std::ceil(widest)) + slant);
    img.height = std::max(1, height1 + skip * static_cast<int>(lines.size() - 1));
    img.lastUsed = frame_;
    std::vector<unsigned char> alpha(static_cast<size_t>(img.width) * static_cast<size_t>(img.height), 0);
    std::vector<unsigned char> glyph;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const int baseline = ascent + skip * static_cast<int>(li);
        // Lines are aligned to the widest line, not to the wrap width: beside a line of 100
        // pixels, one of 60 starts at 20 when centred and at 40 when right-aligned.
        float x = align == TextAlign::Center  ? (widest - line.width) * 0.5f
                  : align == TextAlign::Right ? widest - line.width
                                              : 0.0f;
        for (char32_t cp : line.text) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // The pen's fraction goes into the rasteriser and its whole part into `px`, so spacing
            // is not rounded per glyph. The box and the bitmap call must get the same scale and
            // shift, since the box sizes the buffer.
            const float subX = x - std::floor(x);
            stbtt_GetCodepointBitmapBoxSubpixel(&f.info, static_cast<int>(cp), scale, scale, subX, 0, &x0,
                                                &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0) {
                glyph.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
                stbtt_MakeCodepointBitmapSubpixel(&f.info, glyph.data(), gw, gh, gw, scale, scale, subX, 0,
                                                  static_cast<int>(cp));
                const int copies = synthesizedBold ? 2 : 1;
                for (int gy = 0; gy < gh; ++gy) {
                    const int py = baseline + y0 + gy;
                    // Glyphs may reach past their advance or the font's ascent; what falls outside
                    // the image is clipped here and in the column test below.
                    if (py < 0 || py >= img.height) continue;
                    // Rows above the baseline lean right.
                    const int shear =
                        italic ? static_cast<int>(std::lround(static_cast<float>(baseline - py + ascent) *
                                                              kItalicShear * 0.5f))
                               : 0;
                    for (int c = 0; c < copies; ++c)
                        for (int gx = 0; gx < gw; ++gx) {
                            const int px = static_cast<int>(std::floor(x)) + x0 + gx + c + shear;
                            if (px < 0 || px >= img.width) continue;
                            unsigned char& a =
                                alpha[static_cast<size_t>(py) * static_cast<size_t>(img.width) +
                                      static_cast<size_t>(px)];
                            // The larger coverage wins where neighbouring glyphs or the two bold
                            // copies overlap, so an empty part of one box does not erase the other
                            // glyph.
                            a = std::max(a, glyph[static_cast<size_t>(gy) * static_cast<size_t>(gw) +
                                                  static_cast<size_t>(gx)]);
                        }
                }
            }
            x += f.advance(cp, scale, extra);
        }
    }
    std::vector<unsigned char> pixels(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        // Transparent pixels are white as well, so that linear filtering does not darken the glyph
        // edges.
        pixels[i * 4 + 0] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = 255;
        pixels[i * 4 + 3] = alpha[i];
    }
    img.texture = TextureCache::create(img.width, img.height, pixels.data(), false);
    // std::map keeps its nodes in place, so the pointer survives later render() calls.
    return &images_.emplace(std::move(key), img).first->second;
}

// The text is taken as one unwrapped line, a '\n' being measured like any other code point. Size
// clamp and rounding follow render(), so the height equals that of a one-line image.
void TextRenderer::measure(const std::string& text, int pixelSize, TextStyle style, int& width, int& height) {
    pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
    const Face& f = face(style);
    const float extra = (style == TextStyle::Bold || style == TextStyle::BoldItalic) && !bold_ ? 1.0f : 0.0f;
    const float scale = f.scale(pixelSize);
    float w = 0;
    for (size_t i = 0; i < text.size();) w += f.advance(nextCodePoint(text, i), scale, extra);
    width = static_cast<int>(std::ceil(w));
    height = static_cast<int>(std::ceil(static_cast<float>(f.ascent) * scale)) +
             static_cast<int>(std::ceil(static_cast<float>(-f.descent) * scale));
}

int TextRenderer::lineSkip(int pixelSize, TextStyle style) {
    pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
    const Face& f = face(style);
    return static_cast<int>(
        std::ceil(static_cast<float>(f.ascent - f.descent + f.lineGap) * f.scale(pixelSize)));
}

void TextRenderer::endFrame(long long frame) {
    // Stored on every call, also when the sweep is skipped, because render() stamps images with
    // it.
    frame_ = frame;
    if (frame % 60 != 0) return;
    for (auto it = images_.begin(); it != images_.end();) {
        if (frame - it->second.lastUsed > kIdleFrames) {
            TextureCache::destroy(it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
