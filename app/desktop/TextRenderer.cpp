/*
 * Turns strings into textures through SDL_ttf and caches both the opened fonts and the finished
 * images. A render call looks up the image by text, size, style, wrap width and alignment, and
 * rasterises only on a miss. Each hit stamps the image with the current frame number, which
 * endFrame supplies and also uses to drop images that have gone idle. Fonts stay open until
 * destruction.
 */
#include "app/desktop/TextRenderer.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace desktop {

namespace {
constexpr int kMinSize = 4;
constexpr int kMaxSize = 512;
constexpr long long kIdleFrames = 300;
}  // namespace

// Opening the regular font here makes a missing file fail at once and guarantees that fonts_ is
// never empty, which font() needs for its fallback. The destructor does not run when a constructor
// throws, so the library is shut down by hand, after its error text has been copied.
TextRenderer::TextRenderer(FontFiles fonts) : files_(std::move(fonts)) {
    if (TTF_Init() != 0)
        throw std::runtime_error(fmt::format("[TextRenderer::open] SDL_ttf: {0}", TTF_GetError()));
    TTF_Font* probe = TTF_OpenFont(files_.regular.string().c_str(), 16);
    if (!probe) {
        std::string err = TTF_GetError();
        TTF_Quit();
        throw std::runtime_error(fmt::format("[TextRenderer::open] cannot open the font '{0}': {1}",
                                             files_.regular.string(), err));
    }
    TTF_SetFontKerning(probe, 0);
    fonts_[{16, TextStyle::Normal}] = probe;
}

// Fonts have to be closed while the library is still running, so TTF_Quit comes last.
TextRenderer::~TextRenderer() {
    for (auto& [key, img] : images_) TextureCache::destroy(img.texture);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    TTF_Quit();
}

TTF_Font* TextRenderer::font(int pixelSize, TextStyle style) {
    // Clamping before the lookup lets sizes 2 and 4 share one font.
    pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
    auto it = fonts_.find({pixelSize, style});
    if (it != fonts_.end()) return it->second;
    const bool bold = style == TextStyle::Bold || style == TextStyle::BoldItalic;
    const bool italic = style == TextStyle::Italic || style == TextStyle::BoldItalic;
    const bool boldFile = bold && !files_.bold.empty();
    TTF_Font* f = TTF_OpenFont((boldFile ? files_.bold : files_.regular).string().c_str(), pixelSize);
    if (!f) {
        engine::Log::errorFormat("[TextRenderer::font] cannot open size {0}: {1}", pixelSize, TTF_GetError());
        // Falls back to a font that is already open. The failure is not cached, so the next
        // request tries the file again.
        return fonts_.begin()->second;
    }
    // Texts lay themselves out with unkerned advances; the glyphs must land where they measured.
    TTF_SetFontKerning(f, 0);
    int s = TTF_STYLE_NORMAL;
    // Bold is synthesised only without a bold file; doing both would thicken the glyphs twice.
    if (bold && !boldFile) s |= TTF_STYLE_BOLD;
    if (italic) s |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(f, s);
    fonts_[{pixelSize, style}] = f;
    return f;
}

// Returns null for empty text or a failed rasterisation. The image belongs to the cache and
// endFrame may erase it, so callers must not keep the pointer across frames.
const TextImage* TextRenderer::render(const std::string& text, int pixelSize, TextStyle style, int wrapWidth,
                                      TextAlign align) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
    wrapWidth = std::max(wrapWidth, 0);
    auto key = std::make_tuple(text, pixelSize, style, wrapWidth, align);
    auto it = images_.find(key);
    if (it != images_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* f = font(pixelSize, style);
    // Alignment is a setting of the shared font, so it is set again before each rasterisation.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
    // White glyphs keep colour out of the cache key. A wrap width of 0 breaks lines only at
    // newlines.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(wrapWidth));
    if (!surface) {
        engine::Log::errorFormat("[TextRenderer::render] cannot render '{0}': {1}", text, TTF_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    TextImage img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.lastUsed = frame_;
    // Rows must be tightly packed for the upload.
    std::vector<unsigned char> pixels(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    // A surface's pitch can exceed width * 4, so rows are copied one at a time.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const unsigned char*>(rgba->pixels) +
                        static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    img.texture = TextureCache::create(img.width, img.height, pixels.data(), false);
    return &images_.emplace(std::move(key), img).first->second;
}

// Measures a single line without wrapping; on failure both sizes are 0.
void TextRenderer::measure(const std::string& text, int pixelSize, TextStyle style, int& width, int& height) {
    width = height = 0;
    if (TTF_SizeUTF8(font(pixelSize, style), text.c_str(), &width, &height) != 0) width = height = 0;
}

int TextRenderer::lineSkip(int pixelSize, TextStyle style) {
    return TTF_FontLineSkip(font(pixelSize, style));
}

void TextRenderer::endFrame(long long frame) {
    frame_ = frame;
    // Sweeps on every 60th frame only. An image last used in frame 100 survives the sweep at 360
    // (260 idle) and goes at 420 (320 idle).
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
