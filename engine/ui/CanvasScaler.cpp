/*
 * Turns the screen size and the scaling settings into one factor for the root canvas on the same
 * object. The factor is set on enabling and again in each CanvasSystem update, just before the
 * canvas is refreshed, and goes back to 1 on disabling. Without a root canvas here, nothing is
 * set.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

CanvasScaler::CanvasScaler() = default;
CanvasScaler::~CanvasScaler() = default;

float CanvasScaler::scaleFactorFor(const Vector2& screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // The ratios must be positive, both for the divisions and for the logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    const float rw = screen.x / referenceResolution.x;
    const float rh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen: 1600 by 600 against 800
            // by 600 gives 1.
            return std::min(rw, rh);
        case ScreenMatchMode::Shrink:
            // The larger ratio gives 2 for that screen, leaving a canvas of 800 by 300 units, less
            // than the reference height.
            return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Blending the logarithms keeps the result symmetric: halving and doubling balance out.
            const float m = math::clamp01(matchWidthOrHeight);
            // Ratios of 4 and 1 at match 0.5 have logarithms 2 and 0, which blend to 1 and give a
            // factor of 2, where a plain average would give 2.5.
            return std::exp2(math::lerp(std::log2(rw), std::log2(rh), m));
        }
    }
}

Canvas* CanvasScaler::rootCanvasHere() const {
    Canvas* c = getComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

void CanvasScaler::apply() {
    if (Canvas* c = rootCanvasHere()) c->setScaleFactor(scaleFactorFor(Canvas::screenSize()));
}

void CanvasScaler::onEnable() { apply(); }

void CanvasScaler::onDisable() {
    if (Canvas* c = rootCanvasHere()) c->setScaleFactor(1.0f);
}

void CanvasScaler::reflect(TypeBuilder<CanvasScaler>& t) {
    t.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

ENGINE_TYPE(CanvasScaler, Component)
ENGINE_ENUM(ScaleMode, ScaleMode::ConstantPixelSize, ScaleMode::ScaleWithScreenSize)
ENGINE_ENUM(ScreenMatchMode, ScreenMatchMode::MatchWidthOrHeight, ScreenMatchMode::Expand,
            ScreenMatchMode::Shrink)

}  // namespace engine
