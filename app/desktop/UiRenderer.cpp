/*
 * Draws the canvas system's images and texts as textured quads, and reports which screen
 * rectangles the overlay graphics cover. render() sets the OpenGL state, begins the quad batch
 * with a new projection whenever the root canvas changes, and passes each entry to drawImage() or
 * drawText(). These work in the rectangle's local units: they choose a texture and a uv rectangle,
 * and a Mapper turns each local point into a world position and a texture coordinate. Depth
 * testing is off, so overlaps depend on the order of drawing. Text textures must live until the
 * final flush, so TextRenderer::endFrame() may run only after render().
 */
#include "app/desktop/UiRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderStats.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "app/desktop/GlApi.h"
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace desktop {

using engine::Color;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

// Maps local rectangle points to world points and texture coordinates.
struct Mapper {
    // Held by reference, so the matrix must outlive the Mapper.
    const engine::Matrix4x4& world;
    Rect local;  // the rectangle the uv rectangle covers
    Rect uv;     // texture coordinates of `local`
    [[nodiscard]] Vector3 pos(Vector2 p) const { return Vector3(world * engine::Vector4(p.x, p.y, 0, 1)); }
    [[nodiscard]] Vector2 tex(Vector2 p) const {
        // A point 10 units into a `local` 40 wide lies at 0.25 of the uv width. A side of zero
        // length maps to the start of the uv rectangle instead of dividing by zero, and a negative
        // uv height flips the image.
        const float fx = local.width != 0 ? (p.x - local.x) / local.width : 0;
        const float fy = local.height != 0 ? (p.y - local.y) / local.height : 0;
        return {uv.x + fx * uv.width, uv.y + fy * uv.height};
    }
};

void emitRect(QuadBatch& q, unsigned tex, const Mapper& m, Rect r, const Color& c) {
    // Callers rely on this to drop empty cells, such as those of a nine-slice without a border on
    // one side.
    if (r.width <= 0 || r.height <= 0) return;
    const Vector2 p[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    const Vector3 corners[4] = {m.pos(p[0]), m.pos(p[1]), m.pos(p[2]), m.pos(p[3])};
    const Vector2 uvs[4] = {m.tex(p[0]), m.tex(p[1]), m.tex(p[2]), m.tex(p[3])};
    q.quad(tex, corners, uvs, c);
}

void emitTriangle(QuadBatch& q, unsigned tex, const Mapper& m, Vector2 a, Vector2 b, Vector2 c,
                  const Color& col) {
    // The batch takes only quads, so the third corner is repeated; one of the quad's two triangles
    // then has no area.
    const Vector3 corners[4] = {m.pos(a), m.pos(b), m.pos(c), m.pos(c)};
    const Vector2 uvs[4] = {m.tex(a), m.tex(b), m.tex(c), m.tex(c)};
    q.quad(tex, corners, uvs, col);
}

// Where a ray from `c` (inside or on the edge of `r`) along `d` leaves the rectangle.
Vector2 exitPoint(const Rect& r, Vector2 c, Vector2 d) {
    // The nearest side in the direction of `d` decides. From the centre of a 100 x 50 rectangle at
    // the origin, a 45 degree ray meets the top after about 35 and the right side after about 71,
    // so it leaves at (75, 50). Components near zero are left out, as they would divide by almost
    // nothing.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - c.y) / d.y);
    return c + d * std::max(t, 0.0f);
}

// A radial fill: the wedge of `r` around `centre` from the direction at `startDeg` sweeping
// `sweepDeg` (negative: clockwise), as a fan of triangles.
void emitWedge(QuadBatch& q, unsigned tex, const Mapper& m, const Rect& r, Vector2 centre, float startDeg,
               float sweepDeg, const Color& c) {
    if (std::abs(sweepDeg) < 1e-3f) return;
    // Steps of at most 5 degrees: a sweep of 90 takes 18 triangles, one of -12 takes 3 of 4
    // degrees each.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweepDeg) / 5.0f)));
    auto dir = [](float deg) {
        const float a = deg * engine::math::kDeg2Rad;
        return Vector2(std::cos(a), std::sin(a));
    };
    Vector2 prev = exitPoint(r, centre, dir(startDeg));
    for (int i = 1; i <= steps; ++i) {
        // Each angle is computed from the start rather than added up, so the last one lands on the
        // end of the sweep without accumulated rounding.
        const Vector2 next = exitPoint(r, centre, dir(startDeg + sweepDeg * static_cast<float>(i) / steps));
        emitTriangle(q, tex, m, centre, prev, next, c);
        prev = next;
    }
}

}  // namespace

UiRenderer::UiRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads)
    : textures_(textures), text_(text), quads_(quads) {}

void UiRenderer::render(int width, int height, engine::RenderStats& stats) {
    auto* system = engine::Runtime::current().findModule<engine::CanvasSystem>();
    if (!system) return;
    const std::vector<engine::CanvasSystem::DrawEntry> entries = system->drawList();
    if (entries.empty()) return;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it is not multiplied by itself: half-transparent over
    // opaque gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Overlay canvases live in screen pixels, origin bottom left.
    const engine::Matrix4x4 overlay =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -10000.0f, 10000.0f);
    // The batch's counter runs on across calls, so only the difference belongs to this one.
    const long long callsBefore = quads_.drawCalls();
    const engine::Canvas* current = nullptr;
    bool currentOverlay = true;
    bool visible = false;
    for (const auto& entry : entries) {
        const engine::Canvas* root = entry.canvas->rootCanvas();
        if (!root) root = entry.canvas;
        // Nested canvases share their root's projection. The batch begins again at each change of
        // root, so entries of one root should stand together in the list.
        if (root != current) {
            current = root;
            currentOverlay = root->effectiveRenderMode() == engine::RenderMode::ScreenSpaceOverlay;
            visible = true;
            if (currentOverlay) {
                quads_.begin(overlay);
            } else {
                // The canvas's own camera comes first, then the main one; with neither, the
                // entries of this root are skipped.
                const engine::Camera* cam = root->worldCamera.get();
                if (!cam) cam = engine::Camera::main();
                visible = cam != nullptr;
                if (cam) quads_.begin(cam->projectionMatrix() * cam->worldToCameraMatrix());
            }
        }
        if (!visible) continue;
        if (const auto* image = dynamic_cast<const engine::Image*>(entry.graphic)) {
            drawImage(*image);
            ++stats.uiElements;
        } else if (const auto* text = dynamic_cast<const engine::Text*>(entry.graphic)) {
            drawText(*text, currentOverlay);
            ++stats.uiElements;
        }
    }
    // Must come before the count is read and blending is turned off, or the last quads would be
    // missed in one and drawn wrongly by the other.
    quads_.flush();
    stats.drawCalls += static_cast<int>(quads_.drawCalls() - callsBefore);
    glDisable(GL_BLEND);
}

std::vector<Rect> UiRenderer::coveredRects() {
    std::vector<Rect> out;
    auto* system = engine::Runtime::current().findModule<engine::CanvasSystem>();
    if (!system) return out;
    for (const auto& entry : system->drawList()) {
        const engine::Canvas* root = entry.canvas->rootCanvas();
        if (!root) root = entry.canvas;
        // Only overlay canvases have world coordinates that are screen pixels, with the origin at
        // the bottom left.
        if (root->effectiveRenderMode() != engine::RenderMode::ScreenSpaceOverlay) continue;
        const engine::Graphic* g = entry.graphic;
        const engine::RectTransform* rt = g->rectTransform();
        // Nearly transparent graphics count as not covering anything.
        if (!rt || g->finalColor().a < 0.05f) continue;
        if (const auto* text = dynamic_cast<const engine::Text*>(g); text && text->text().empty()) continue;
        const Rect r = rt->rect();
        const engine::Matrix4x4& m = rt->localToWorldMatrix();
        // Collects the bounding box of the four transformed corners, so a rotated rectangle
        // reports more than it fills: a square of 100 turned by 45 degrees gives about 141 x 141.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Vector2 c : {Vector2{r.x, r.y}, Vector2{r.xMax(), r.y}, Vector2{r.x, r.yMax()}, Vector2{r.xMax(), r.yMax()}}) {
            const engine::Vector4 p = m * engine::Vector4(c.x, c.y, 0, 1);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (x1 > x0 && y1 > y0) out.push_back(Rect{x0, y0, x1 - x0, y1 - y0});
    }
    return out;
}

void UiRenderer::drawImage(const engine::Image& image) {
    const engine::RectTransform* rt = image.rectTransform();
    if (!rt) return;
    const Color color = image.finalColor();
    if (color.a <= 0) return;
    const Rect full = rt->rect();
    Rect drawn = image.drawnRect();
    if (drawn.width <= 0 || drawn.height <= 0) return;

    // Without a sprite the white texture lets the colour show unchanged.
    unsigned texture = textures_.white().id;
    Rect uv{0, 0, 1, 1};
    const engine::Sprite* sprite = image.sprite();
    if (sprite) {
        const Texture& t = textures_.forSprite(*sprite);
        texture = t.id;
        const Rect sr = sprite->rect;
        // The sprite's rectangle is in texture pixels: x 32 and width 64 in a texture 256 wide
        // give a uv x of 0.125 and a width of 0.25.
        if (sr.width > 0 && sr.height > 0 && t.width > 0 && t.height > 0)
            uv = {sr.x / static_cast<float>(t.width), sr.y / static_cast<float>(t.height),
                  sr.width / static_cast<float>(t.width), sr.height / static_cast<float>(t.height)};
    }
    const engine::Matrix4x4& world = rt->localToWorldMatrix();

    if (image.type == engine::ImageType::Filled) {
        const float f = std::clamp(image.fillAmount(), 0.0f, 1.0f);
        // Nothing to draw, and the divisions by `f` below need it above zero.
        if (f <= 0) return;
        if (image.fillMethod == engine::FillMethod::Horizontal ||
            image.fillMethod == engine::FillMethod::Vertical) {
            // The drawn rectangle is the filled part; the texture is cut the same way.
            Rect base = drawn;
            if (image.fillMethod == engine::FillMethod::Horizontal) {
                // Rebuilds the unfilled width: at 0.25 a drawn width of 25 gives a base of 100.
                // With origin 1 and a drawn part from 75 to 100 the base starts at 0, so the last
                // quarter of the texture is shown.
                base.width = drawn.width / f;
                if (image.fillOrigin == 1) base.x = drawn.xMax() - base.width;
            } else {
                base.height = drawn.height / f;
                if (image.fillOrigin == 1) base.y = drawn.yMax() - base.height;
            }
            emitRect(quads_, texture, Mapper{world, base, uv}, drawn, color);
            return;
        }
        const Mapper m{world, drawn, uv};
        const float sign = image.fillClockwise ? -1.0f : 1.0f;  // y up: clockwise turns the angle down
        // Brings any origin into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
        const int origin = ((image.fillOrigin % 4) + 4) % 4;
        if (image.fillMethod == engine::FillMethod::Radial360) {
            static constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
            // A quarter filled clockwise from the top starts at 90 degrees and sweeps -90, which
            // covers the upper right part.
            emitWedge(quads_, texture, m, drawn, drawn.center(), kStart[origin], sign * 360.0f * f, color);
        } else if (image.fillMethod == engine::FillMethod::Radial180) {
            // Centre on the middle of the origin edge; sweeps over the half on the rectangle's side.
            static constexpr float kEdgeAngle[4] = {270, 0, 90, 180};
            const Vector2 c = drawn.center();
            const Vector2 half(drawn.width * 0.5f, drawn.height * 0.5f);
            const float a = kEdgeAngle[origin] * engine::math::kDeg2Rad;
            // Rounding turns the cosine and sine into exactly -1, 0 or 1; origin 0 (270 degrees)
            // gives the middle of the bottom edge.
            const Vector2 centre(c.x + std::round(std::cos(a)) * half.x,
                                 c.y + std::round(std::sin(a)) * half.y);
            // For the bottom edge clockwise this is 270 + 180 + 90 = 540, the same as 180: the
            // sweep goes from left over the top to the right. Counter-clockwise it starts at 360
            // and runs the other way.
            const float start = kEdgeAngle[origin] + 180.0f - sign * 90.0f;
            emitWedge(quads_, texture, m, drawn, centre, start, sign * 180.0f * f, color);
        } else {
            // Radial90: the corners from bottom-left, clockwise.
            static const Vector2 kCorner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // The diagonal from each corner into the rectangle. Half the right angle is taken off
            // against the turn, so bottom-left clockwise starts at 45 + 45 = 90, straight up, and
            // ends at 0 along the bottom edge.
            static constexpr float kInward[4] = {45, 315, 225, 135};
            const Vector2 centre(drawn.x + kCorner[origin].x * drawn.width,
                                 drawn.y + kCorner[origin].y * drawn.height);
            const float start = kInward[origin] - sign * 45.0f;
            emitWedge(quads_, texture, m, drawn, centre, start, sign * 90.0f * f, color);
        }
        return;
    }

    // A sliced image without a border, or one that keeps its aspect, falls through to the single
    // quad at the end.
    if (image.type == engine::ImageType::Sliced && sprite && sprite->hasBorder() && !image.preserveAspect) {
        // Nine slices: the corners keep their size, the edges stretch along one axis, the middle both.
        const float unitsPerPixel = 100.0f / std::max(sprite->pixelsPerUnit, 1e-3f);
        float l = sprite->border.x * unitsPerPixel, b = sprite->border.y * unitsPerPixel;
        float r = sprite->border.z * unitsPerPixel, t = sprite->border.w * unitsPerPixel;
        // Borders that do not fit shrink in proportion: 30 and 10 in a width of 20 become 15 and
        // 5, which leaves the middle column empty.
        if (l + r > full.width && l + r > 0) {
            const float k = full.width / (l + r);
            l *= k, r *= k;
        }
        if (b + t > full.height && b + t > 0) {
            const float k = full.height / (b + t);
            b *= k, t *= k;
        }
        const Rect sr = sprite->rect;
        const float su = sr.width > 0 ? uv.width / sr.width : 0,
                    sv = sr.height > 0 ? uv.height / sr.height : 0;
        const float xs[4] = {full.x, full.x + l, full.xMax() - r, full.xMax()};
        const float ys[4] = {full.y, full.y + b, full.yMax() - t, full.yMax()};
        // The uv cuts use the unshrunk border, so a corner that was made smaller still shows its
        // whole picture.
        const float us[4] = {uv.x, uv.x + sprite->border.x * su, uv.x + uv.width - sprite->border.z * su,
                             uv.x + uv.width};
        const float vs[4] = {uv.y, uv.y + sprite->border.y * sv, uv.y + uv.height - sprite->border.w * sv,
                             uv.y + uv.height};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const Rect cell = Rect::minMax(xs[i], ys[j], xs[i + 1], ys[j + 1]);
                const Rect cellUv = Rect::minMax(us[i], vs[j], us[i + 1], vs[j + 1]);
                // Each cell has its own Mapper, which stretches its part of the texture on its
                // own.
                emitRect(quads_, texture, Mapper{world, cell, cellUv}, cell, color);
            }
        return;
    }
    emitRect(quads_, texture, Mapper{world, drawn, uv}, drawn, color);
}

void UiRenderer::drawText(const engine::Text& text, bool overlay) {
    const engine::RectTransform* rt = text.rectTransform();
    if (!rt || text.text().empty()) return;
    const Color color = text.finalColor();
    if (color.a <= 0) return;
    const engine::Matrix4x4& world = rt->localToWorldMatrix();
    const int size = text.fontSizeUsed();
    if (size <= 0) return;
    // Pixels per canvas unit: overlay canvases are drawn in pixels, so the world matrix's scale
    // is it; world-space texts are rendered at twice their size for sharpness up close.
    const float scale = overlay ? glm::length(Vector3(world[0])) : 2.0f;
    if (scale <= 1e-4f) return;
    // On an overlay canvas scaled by 1.5, a font size of 20 is rasterised at 30 pixels; the image
    // is divided by `scale` again below, so its layout stays in canvas units.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
    const TextStyle style = text.font.find("Bold") != std::string::npos ? TextStyle::Bold : TextStyle::Normal;

    const Rect r = rt->rect();
    // The text has already been broken into lines, so each is rendered without a wrap width into
    // its own cached image.
    const std::vector<std::string> lines = text.lines();
    const engine::FontMetrics& metrics = text.fontMetrics();
    const float lineHeight = metrics.lineHeight(static_cast<float>(size));
    const float step = lineHeight * text.lineSpacing;
    const float total = text.linesHeight(static_cast<int>(lines.size()), size);
    const float hf = engine::horizontalFraction(text.alignment);
    // The alignment shares out the free height: for 40 units of text in a height of 100, a
    // fraction of 0.5 puts the top 30 below the upper edge. Text taller than the rectangle makes
    // this negative and rises above it.
    const float top = r.yMax() - (r.height - total) * engine::verticalFractionFromTop(text.alignment);
    const bool truncate = text.verticalOverflow == engine::VerticalWrapMode::Truncate;
    static const Rect kFlipped{0, 1, 1, -1};  // text images hold their top row first
    for (size_t i = 0; i < lines.size(); ++i) {
        const float lineTop = top - static_cast<float>(i) * step;
        // A line is dropped once its bottom lies more than half a unit below the rectangle, which
        // allows for rounding; the first line is drawn even if it does not fit.
        if (truncate && lineTop - lineHeight < r.y - 0.5f && i > 0) break;
        const TextImage* img = text_.render(lines[i], pixelSize, style);
        // An empty line has no image but still takes its height, since lineTop is computed from
        // the index.
        if (!img) continue;
        const float w = static_cast<float>(img->width) / scale;
        const float h = static_cast<float>(img->height) / scale;
        const float x = r.x + (r.width - w) * hf;
        const Rect quad{x, lineTop - h, w, h};
        emitRect(quads_, img->texture.id, Mapper{world, quad, kFlipped}, quad, color);
    }
}

}  // namespace desktop
