/*
 * Shrinks an element so that its aspect ratio matches that of its sprite. Enabling the component
 * finds the image and its sprite rectangle, then fit compares the two ratios and cuts the side
 * that is too long. The element is never enlarged, and enabling it again at the fitted size
 * changes nothing.
 */
#include "framework/ui/UIAspectRatioFitter.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <cmath>

namespace Telvo::UI {

void UIAspectRatioFitter::onEnable() {
    _rectTransform.reset(dynamic_cast<engine::RectTransform*>(&transform()));
    engine::Image* image = nullptr;
    // On a button the image comes from its target graphic; if that graphic is missing or not an
    // image, the result is null and ends in the warning below.
    if (auto* button = getComponent<engine::Button>())
        image = dynamic_cast<engine::Image*>(button->targetGraphic.get());
    else
        image = getComponent<engine::Image>();
    // Without a sprite there is no aspect to keep either.
    if (!image || !image->sprite() || !_rectTransform) {
        engine::Log::warning("[UIAspectRatioFitter::Start] image is not active: " + sceneObject().name());
        return;
    }
    _textureRect = image->sprite()->rect;
    fit();
}

void UIAspectRatioFitter::fit() {
    engine::RectTransform& rt = *_rectTransform;
    const engine::Rect r = rt.rect();
    // A flat sprite or element has no aspect ratio to match.
    if (_textureRect.width <= 0 || _textureRect.height <= 0 || r.width <= 0 || r.height <= 0) return;
    textureAspectRatio = _textureRect.width / _textureRect.height;
    rectAspectRatio = r.width / r.height;
    // Both ratios are already stored at this point, while _exchangeRate keeps its earlier value
    // when they are close enough.
    if (std::fabs(textureAspectRatio - rectAspectRatio) < 0.01f) return;
    engine::Vector2 size = rt.sizeDelta();
    if (textureAspectRatio < rectAspectRatio) {
        const float fittedWidth = r.height * textureAspectRatio;
        _exchangeRate.x = fittedWidth / r.width;
        // Only the excess is subtracted from the size delta. A 100 x 200 sprite in a 100 x 100
        // element has ratio 0.5 against 1, so the width loses 50 and the rate is 0.5.
        size.x -= r.width - fittedWidth;
    } else {
        const float fittedHeight = r.width / textureAspectRatio;
        _exchangeRate.y = fittedHeight / r.height;
        size.y -= r.height - fittedHeight;
    }
    rt.setSizeDelta(size);
}

void UIAspectRatioFitter::reflect(engine::TypeBuilder<UIAspectRatioFitter>& t) {
    t.field("_rectTransform", &UIAspectRatioFitter::_rectTransform)
        .field("_texture", &UIAspectRatioFitter::_texture)
        .field("_textureRect", &UIAspectRatioFitter::_textureRect)
        .field("textureAspectRatio", &UIAspectRatioFitter::textureAspectRatio)
        .field("rectAspectRatio", &UIAspectRatioFitter::rectAspectRatio)
        .field("_exchangeRate", &UIAspectRatioFitter::_exchangeRate);
}

ENGINE_TYPE(UIAspectRatioFitter, engine::Component)

}  // namespace Telvo::UI
