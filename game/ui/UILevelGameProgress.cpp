/*
 * The one-argument update() only stores the target and switches the fill image; the per-frame
 * update() moves the shown ratio and trims the fill's right edge to it.
 */
#include "game/ui/UILevelGameProgress.h"

#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <limits>

void UILevelGameProgress::initialize() { update(0.0f); }

void UILevelGameProgress::update(float fillRatio) {
    _ratio = fillRatio;
    if (engine::Image* bar = _progressBar.get()) bar->setEnabled(fillRatio > std::numeric_limits<float>::min());
}

// The shown ratio begins at 0, so a target set earlier is still animated in.
void UILevelGameProgress::start() {
    if (engine::RectTransform* r = _progressBarRectTransform.get()) _size = r->rect().size();
    _animatedRatioValue = 0;
}

void UILevelGameProgress::update() {
    // At speed 0.1, a frame of 0.1 s adds 0.01. The minimum stops the rise at the target and also
    // makes a lower target apply at once.
    _animatedRatioValue = std::min(_animatedRatioValue + engine::Time::deltaTime() * _progressAnimateSpeed, _ratio);
    engine::RectTransform* r = _progressBarRectTransform.get();
    if (!r) return;
    // Width less sizeDelta is the span between the anchors, which does not shrink as the fill is
    // trimmed. For a span of 200 and a ratio of 0.25 the right offset is -150, leaving 50 from the
    // anchor span's left edge.
    const float spanWidth = r->rect().width - r->sizeDelta().x;
    r->setOffsetMax({-spanWidth * (1.0f - _animatedRatioValue), r->offsetMax().y});
    _size = r->rect().size();
}

void UILevelGameProgress::reflect(engine::TypeBuilder<UILevelGameProgress>& t) {
    t.field("_background", &UILevelGameProgress::_background)
        .field("_progressBar", &UILevelGameProgress::_progressBar)
        .field("_progressBarRectTransform", &UILevelGameProgress::_progressBarRectTransform)
        .field("_progressAnimateSpeed", &UILevelGameProgress::_progressAnimateSpeed)
        .field("_size", &UILevelGameProgress::_size)
        .field("_ratio", &UILevelGameProgress::_ratio)
        .field("_animatedRatioValue", &UILevelGameProgress::_animatedRatioValue);
}

ENGINE_TYPE(UILevelGameProgress, engine::Component)
