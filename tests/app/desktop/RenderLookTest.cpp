/*
 * Checks, without opening a window, how the renderer's look is decided. A driver's renderer name
 * is classed as software or hardware, and that class settles the Auto quality, while Full and
 * Software ignore the name. A requested sample count then replaces just the anti-aliasing. The
 * cases are tables run through static functions, so no test depends on another.
 */
#include "app/desktop/RenderLook.h"

#include <gtest/gtest.h>

using desktop::AntiAliasing;
using desktop::RenderLook;
using desktop::RenderQuality;

namespace {

// Renderer names as drivers give them.
constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kGpu = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";

TEST(RenderLookTest, SoftwareRasterisersAreKnownByTheirRendererName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The Radeon name contains "LLVM" yet is hardware, so matching on "LLVM" alone would fail
    // here; "LLVMPIPE" requires the match to ignore case.
    for (const Case& c : {Case{kLlvmpipe, true}, Case{"softpipe", true},
                          Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
                          Case{"Google SwiftShader", true}, Case{"LLVMPIPE", true}, Case{kGpu, false},
                          Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                          Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                          Case{"Adreno (TM) 640", false}, Case{"", false}})
        EXPECT_EQ(RenderLook::isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

TEST(RenderLookTest, TheQualityPicksTheLookAndSamplesOverrideOnlyTheAntiAliasing) {
    struct Case {
        RenderQuality quality;
        // -1 leaves the anti-aliasing to the quality; 0 and above override it.
        int samples;
        const char* renderer;
        AntiAliasing antiAliasing;
        int taps;
    };
    // Both 0 and 1 turn anti-aliasing off, even the edge filter, and 8 is capped at Msaa4. The
    // taps stay at 4 in every row, so neither quality nor samples may change the soft shadows.
    for (const Case& c : {
             Case{RenderQuality::Auto, -1, kGpu, AntiAliasing::Msaa4, 4},
             Case{RenderQuality::Auto, -1, kLlvmpipe, AntiAliasing::EdgeFilter, 4},
             Case{RenderQuality::Full, -1, kLlvmpipe, AntiAliasing::Msaa4, 4},
             Case{RenderQuality::Software, -1, kGpu, AntiAliasing::EdgeFilter, 4},
             Case{RenderQuality::Auto, 0, kGpu, AntiAliasing::None, 4},
             Case{RenderQuality::Auto, 1, kLlvmpipe, AntiAliasing::None, 4},
             Case{RenderQuality::Auto, 2, kLlvmpipe, AntiAliasing::Msaa2, 4},
             Case{RenderQuality::Software, 4, kGpu, AntiAliasing::Msaa4, 4},
             Case{RenderQuality::Full, 8, kGpu, AntiAliasing::Msaa4, 4},
         }) {
        const RenderLook look = RenderLook::choose(c.quality, c.samples, c.renderer);
        EXPECT_EQ(look.antiAliasing, c.antiAliasing) << c.renderer << " samples " << c.samples;
        EXPECT_EQ(look.softShadowTaps, c.taps) << c.renderer << " samples " << c.samples;
    }
    EXPECT_EQ(RenderLook::full().samples(), 4);
    // The software look reports 1 sample, not 0.
    EXPECT_EQ(RenderLook::software().samples(), 1);
    EXPECT_EQ(RenderLook::withSamples(2).samples(), 2);
}

TEST(RenderLookTest, OnlyTheThreeQualityNamesAreRead) {
    EXPECT_EQ(RenderLook::parseQuality("auto"), RenderQuality::Auto);
    EXPECT_EQ(RenderLook::parseQuality("full"), RenderQuality::Full);
    EXPECT_EQ(RenderLook::parseQuality("software"), RenderQuality::Software);
    // Names must match exactly: a capital letter or a trailing space gives an empty result, not a
    // fallback to Auto.
    for (const char* bad : {"", "Full", "gpu", "software "}) EXPECT_FALSE(RenderLook::parseQuality(bad)) << bad;
}

}  // namespace
