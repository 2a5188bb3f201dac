#pragma once
// How the 3D view is drawn where the choice trades picture against time: its anti-aliasing and
// the filtering of the main light's shadows. A real GPU resolves multisampling almost for free;
// a software rasteriser (Mesa's llvmpipe and softpipe, SwiftShader) pays on the CPU for keeping
// several samples per pixel (llvmpipe: a level's view took 1.5-2x as long with 2 or 4 samples as
// with one), so there the view is smoothed by a post filter over the finished picture instead.
// Four shadow lookups cost no measurable time more than one there, nor a 1024-texel map more than
// a 512 one, so the shadows stay as they are.
// Knows nothing of OpenGL except forContext(), which reads the context's renderer name.

#include <optional>
#include <string>
#include <string_view>

namespace desktop {

enum class AntiAliasing {
    None,
    Msaa2,       // 2 samples per pixel
    Msaa4,       // 4 samples per pixel
    EdgeFilter,  // one sample per pixel, edges blended along their direction after drawing
};

// The --render-quality switch: auto picks by the renderer; the others force a choice.
enum class RenderQuality { Auto, Full, Software };

struct RenderLook {
    AntiAliasing antiAliasing = AntiAliasing::Msaa4;
    // Bilinear shadow-map comparisons per lookup of a light with soft shadows (1 or 4); hard
    // shadows always take one.
    int softShadowTaps = 4;
    // Texels along a side of the (square) shadow map.
    int shadowMapSize = 1024;

    // Samples per pixel of the scene buffer (1 without multisampling).
    [[nodiscard]] int samples() const noexcept;
    [[nodiscard]] std::string describe() const;
    bool operator==(const RenderLook&) const = default;

    // 4x multisampling, four shadow taps.
    [[nodiscard]] static RenderLook full() { return {}; }
    // The edge filter, four shadow taps.
    [[nodiscard]] static RenderLook software() { return {AntiAliasing::EdgeFilter, 4, 1024}; }
    // Multisampling of `samples` per pixel (0 or 1: none; 3 counts as 2, above 4 as 4).
    [[nodiscard]] static RenderLook withSamples(int samples);

    // Whether the OpenGL renderer name (GL_RENDERER) is a software rasteriser's.
    [[nodiscard]] static bool isSoftwareRasteriser(std::string_view renderer);
    // The look for `quality` on `renderer`; `samples` >= 0 (from --samples) sets the
    // multisampling whatever the quality.
    [[nodiscard]] static RenderLook choose(RenderQuality quality, int samples, std::string_view renderer);
    // choose() for the current context's renderer.
    [[nodiscard]] static RenderLook forContext(RenderQuality quality, int samples);

    // "auto", "full", "software".
    [[nodiscard]] static std::optional<RenderQuality> parseQuality(std::string_view text);
};

}  // namespace desktop
