#pragma once
// Shrinks a UI element along one axis so that its sprite keeps its own aspect ratio inside the
// element's rectangle, and reports by how much it shrank. It fits each time it is enabled, from
// the element's current size (a second fit of the same element changes nothing).
//
// The sprite is the one of the target graphic of a Button on the same object, else of the
// object's Image.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo::UI {

class UIAspectRatioFitter : public engine::Component {
public:
    // The element's own rectangle (set when enabled).
    engine::Ref<engine::RectTransform> _rectTransform;
    // Authored texture file; the fit does not read it.
    std::string _texture;
    // The sprite's rectangle in its texture, in pixels.
    engine::Rect _textureRect{0, 0, 0, 0};
    // Sprite width / height and element width / height of the last fit.
    float textureAspectRatio = 0.0f;
    float rectAspectRatio = 0.0f;

    // Fitted size / size before the fit, per axis: (1, 1) until a fit has shrunk an axis.
    [[nodiscard]] engine::Vector2 exchangeRate() const noexcept { return _exchangeRate; }

    void onEnable() override;

    static void reflect(engine::TypeBuilder<UIAspectRatioFitter>& t);

private:
    void fit();

    engine::Vector2 _exchangeRate{1.0f, 1.0f};
};

}  // namespace Telvo::UI
