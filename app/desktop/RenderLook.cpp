/*
 * Settles the anti-aliasing and shadow filtering of the 3D view from a requested quality, a sample
 * count and the name the OpenGL driver reports. forContext() reads that name and logs the outcome,
 * while choose() makes the decision from plain values. Nothing is kept between calls.
 */
#include "app/desktop/RenderLook.h"

#include "app/desktop/GlApi.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>

namespace desktop {

namespace {

bool containsNoCase(std::string_view text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               // The casts matter because std::tolower is undefined for negative values, which a
               // plain char can hold.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

}  // namespace

int RenderLook::samples() const noexcept {
    switch (antiAliasing) {
        case AntiAliasing::Msaa2:
            return 2;
        case AntiAliasing::Msaa4:
            return 4;
        case AntiAliasing::None:
        case AntiAliasing::EdgeFilter:
            break;
    }
    return 1;
}

std::string RenderLook::describe() const {
    std::string aa;
    switch (antiAliasing) {
        case AntiAliasing::None:
            aa = "no anti-aliasing";
            break;
        case AntiAliasing::Msaa2:
            aa = "2x multisampling";
            break;
        case AntiAliasing::Msaa4:
            aa = "4x multisampling";
            break;
        case AntiAliasing::EdgeFilter:
            aa = "the edge filter";
            break;
    }
    std::string s = aa + ", " + std::to_string(softShadowTaps) + (softShadowTaps == 1 ? " shadow tap" : " shadow taps");
    // The map size is mentioned only when it differs from the struct's default, so the full look
    // reads "4x multisampling, 4 shadow taps".
    if (shadowMapSize != RenderLook{}.shadowMapSize) s += " on a " + std::to_string(shadowMapSize) + " map";
    return s;
}

RenderLook RenderLook::withSamples(int samples) {
    RenderLook look;
    look.antiAliasing = samples >= 4 ? AntiAliasing::Msaa4 : samples >= 2 ? AntiAliasing::Msaa2 : AntiAliasing::None;
    return look;
}

bool RenderLook::isSoftwareRasteriser(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swiftshader"})
        if (containsNoCase(renderer, name)) return true;
    return false;
}

RenderLook RenderLook::choose(RenderQuality quality, int samples, std::string_view renderer) {
    // The renderer's name counts only for Auto; Full keeps multisampling even on llvmpipe.
    const bool software =
        quality == RenderQuality::Software || (quality == RenderQuality::Auto && isSoftwareRasteriser(renderer));
    RenderLook look = software ? RenderLook::software() : RenderLook::full();
    // Zero is a real choice here: it replaces the edge filter with no anti-aliasing. A negative
    // count keeps the quality's own setting. Shadow settings stay untouched either way.
    if (samples >= 0) look.antiAliasing = withSamples(samples).antiAliasing;
    return look;
}

RenderLook RenderLook::forContext(RenderQuality quality, int samples) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null on failure, and a string_view must not be built from null. The
    // empty name matches no rasteriser, so Auto then gives the full look.
    const std::string_view renderer = name ? name : "";
    const RenderLook look = choose(quality, samples, renderer);
    engine::Log::infoFormat("[RenderLook::forContext] {0} on '{1}'{2}", look.describe(), renderer,
                            isSoftwareRasteriser(renderer) ? " (a software rasteriser)" : "");
    return look;
}

std::optional<RenderQuality> RenderLook::parseQuality(std::string_view text) {
    if (text == "auto") return RenderQuality::Auto;
    if (text == "full") return RenderQuality::Full;
    if (text == "software") return RenderQuality::Software;
    return std::nullopt;
}

}  // namespace desktop
