/*
 * Holds the screen description as plain values in a module of the current runtime. Setters
 * validate before they store, so a rejected call leaves the old values in place. Safe area and
 * orientation are optional overrides; while unset, they are worked out from the current size on
 * each read and so follow setResolution without further calls.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Runtime.h"

#include <fmt/format.h>
#include <cmath>
#include <stdexcept>

namespace engine {
namespace {

struct ScreenState : RuntimeModule {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
    std::optional<Rect> safeArea;
    std::optional<ScreenOrientation> orientation;
};

ScreenState& state() { return Runtime::current().module<ScreenState>(); }

}  // namespace

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }

void Screen::setResolution(int width, int height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument(
            fmt::format("[Screen::setResolution] {0} x {1} is not a screen size", width, height));
    // Both sides are checked before either is stored, so the size never changes by half.
    auto& s = state();
    s.width = width;
    s.height = height;
}

float Screen::dpi() { return state().dpi; }

void Screen::setDpi(float dpi) {
    // The finite test is needed for NaN, which would pass dpi < 0 as false. Zero is accepted.
    if (!std::isfinite(dpi) || dpi < 0)
        throw std::invalid_argument(fmt::format("[Screen::setDpi] {0} is not a dpi", dpi));
    state().dpi = dpi;
}

Rect Screen::safeArea() {
    const auto& s = state();
    if (s.safeArea) return *s.safeArea;
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Screen::setSafeArea(std::optional<Rect> area) {
    // Only the shape is checked: the area may reach beyond the screen and is not clipped, and zero
    // width or height is accepted.
    if (area && (!std::isfinite(area->x) || !std::isfinite(area->y) || !std::isfinite(area->width) ||
                 !std::isfinite(area->height) || area->width < 0 || area->height < 0))
        throw std::invalid_argument(
            fmt::format("[Screen::setSafeArea] ({0}, {1}, {2}, {3}) is not a rectangle", area->x, area->y,
                        area->width, area->height));
    state().safeArea = area;
}

ScreenOrientation Screen::orientation() {
    const auto& s = state();
    if (s.orientation) return *s.orientation;
    // 540 x 960 gives Portrait, as does a square; 960 x 540 gives LandscapeLeft. The other two
    // orientations come only from setOrientation.
    return s.height >= s.width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::setOrientation(std::optional<ScreenOrientation> orientation) {
    state().orientation = orientation;
}

const char* toString(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
    }
    // Reached only by a value cast from outside the enumerators.
    return "Portrait";
}

}  // namespace engine
