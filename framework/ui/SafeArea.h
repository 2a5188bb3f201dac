#pragma once
// Fits a UI panel into the device's safe area (the part of the screen no notch or rounded corner
// covers) by setting the panel's anchors, and keeps it fitted when the safe area, the screen size
// or the orientation changes. In the editor it can simulate the safe areas of four phones:
//
//   Telvo::SafeArea::Sim = Telvo::SafeArea::SimDevice::iPhoneX;   // editor runs only
//
// Put it on the panel itself; the panel's anchors are touched only when something has changed.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

#include <array>
#include <cstdint>
#include <optional>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class SafeArea : public engine::Component {
public:
    enum class SimDevice : std::int32_t {
        None = 0,
        iPhoneX = 1,
        iPhoneXsMax = 2,
        Pixel3XL_LSL = 3,
        Pixel3XL_LSR = 4
    };

    // The device simulated in editor runs, shared by every SafeArea.
    inline static SimDevice Sim = SimDevice::None;

    // Simulated safe areas as fractions of the screen (x, y, width, height; origin bottom left):
    // portrait, then landscape.
    std::array<engine::Rect, 2> NSA_iPhoneX{engine::Rect(0.0f, 0.04187192f, 1.0f, 0.9039409f),
                                            engine::Rect(0.05418719f, 0.056f, 0.8916256f, 0.944f)};
    std::array<engine::Rect, 2> NSA_iPhoneXsMax{
        engine::Rect(0.0f, 0.03794643f, 1.0f, 0.9129464f),
        engine::Rect(0.04910714f, 0.05072464f, 0.9017857f, 0.9492754f)};
    std::array<engine::Rect, 2> NSA_Pixel3XL_LSL{engine::Rect(0.0f, 0.0f, 1.0f, 0.9422297f),
                                                 engine::Rect(0.0f, 0.0f, 0.9422297f, 1.0f)};
    std::array<engine::Rect, 2> NSA_Pixel3XL_LSR{engine::Rect(0.0f, 0.0f, 1.0f, 0.9422297f),
                                                 engine::Rect(0.05777027f, 0.0f, 0.9422297f, 1.0f)};

    // The fitted panel: this object's rect transform.
    engine::Ref<engine::RectTransform> Panel;
    // What was applied last, in pixels, and the screen it was applied on. No orientation before
    // the first application (the screen rotates freely until then).
    engine::Rect LastSafeArea{0, 0, 0, 0};
    engine::Vector2Int LastScreenSize{0, 0};
    std::optional<engine::ScreenOrientation> LastOrientation;
    // Follow the safe area horizontally / vertically; otherwise span the full screen that way.
    bool ConformX = true;
    bool ConformY = true;
    // Log each application.
    bool Logging = false;

    // Takes the panel and fits it; without a rect transform the object is destroyed.
    void awake() override;
    // Re-fits when the safe area, the screen size or the orientation has changed.
    void update() override;

    static void reflect(engine::TypeBuilder<SafeArea>& t);

private:
    void refresh();
    // The device's safe area in pixels, or the simulated device's in editor runs.
    [[nodiscard]] engine::Rect getSafeArea() const;
    void applySafeArea(engine::Rect r);
};

}  // namespace Telvo
