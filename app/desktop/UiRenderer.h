#pragma once
// Draws the UI over the scene, in the order the canvas system gives (world-space canvases, then
// overlay canvases by sorting order, each canvas's graphics parents first): images with their
// colour, sprite (nine-sliced when it has a border) and fill (horizontal, vertical, radial), and
// texts through SDL2_ttf laid out with the engine's own line breaking, so that what a text
// measures is what it shows. Canvas-group alpha arrives through each graphic's final colour.

#include "app/desktop/QuadBatch.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/TextureCache.h"
#include "engine/math/Geometry.h"

#include <vector>

namespace engine {
class Camera;
class Image;
class Text;
struct RenderStats;
}  // namespace engine

namespace desktop {

class UiRenderer {
public:
    UiRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads);

    void render(int width, int height, engine::RenderStats& stats);

    // Screen rectangles (pixels, origin bottom left) of what the overlay canvases show: every
    // graphic that is not fully transparent, as laid out now.
    [[nodiscard]] static std::vector<engine::Rect> coveredRects();

private:
    void drawImage(const engine::Image& image);
    void drawText(const engine::Text& text, bool overlay);

    TextureCache& textures_;
    TextRenderer& text_;
    QuadBatch& quads_;
};

}  // namespace desktop
