#pragma once
// The screen of the current runtime, in pixels with the origin at the bottom left. Set by the
// desktop player's window, the headless runner's options and tests; defaults to a 540 x 960
// portrait phone at 160 dpi whose safe area is the whole screen.

#include "engine/math/Geometry.h"

#include <optional>

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static constexpr float kDefaultDpi = 160.0f;

    [[nodiscard]] static int width();
    [[nodiscard]] static int height();
    // Both sides must be at least one pixel. A safe area set with setSafeArea is kept; otherwise the
    // safe area is the whole new screen.
    static void setResolution(int width, int height);
    // Dots per inch; 0 when unknown.
    [[nodiscard]] static float dpi();
    static void setDpi(float dpi);
    // The part of the screen no notch or rounded corner covers, in pixels.
    [[nodiscard]] static Rect safeArea();
    // A safe area set here stays until the next setSafeArea; nullopt returns to the full screen.
    static void setSafeArea(std::optional<Rect> area);
    // Portrait when the screen is at least as tall as wide, LandscapeLeft otherwise, unless set.
    [[nodiscard]] static ScreenOrientation orientation();
    // nullopt: derive from the size again.
    static void setOrientation(std::optional<ScreenOrientation> orientation);
};

[[nodiscard]] const char* toString(ScreenOrientation orientation);

}  // namespace engine
