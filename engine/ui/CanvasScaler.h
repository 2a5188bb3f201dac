#pragma once
// Sets the scale factor of the root canvas on its object, so that a layout authored for one
// screen size fits others. With ScaleWithScreenSize and MatchWidthOrHeight the factor blends the
// width ratio (match 0) and the height ratio (match 1) geometrically: at 0.5 a screen twice as wide
// and equally tall as the reference gets a factor of about 1.41.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

template <class T>
class TypeBuilder;
class Canvas;

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
public:
    CanvasScaler();
    ~CanvasScaler() override;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    // ConstantPixelSize: the factor itself.
    float scaleFactor = 1.0f;
    // ScaleWithScreenSize: the screen size the layout was made for, in pixels.
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 = match the width, 1 = match the height.
    float matchWidthOrHeight = 0.0f;
    float referencePixelsPerUnit = 100.0f;

    // The factor these settings give for a screen of this size in pixels.
    [[nodiscard]] float scaleFactorFor(const Vector2& screen) const;
    // Sets the canvas's factor for the current screen.
    void apply();

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<CanvasScaler>& t);

private:
    [[nodiscard]] Canvas* rootCanvasHere() const;
};

}  // namespace engine
