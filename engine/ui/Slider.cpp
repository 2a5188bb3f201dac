/*
 * Maps a value in a range to the anchors of a fill and a handle, and a pointer position back to a
 * value. Changes to the value, the range or the rounding end in set(), which limits the value,
 * refreshes the visuals and then reports if asked to. Pointer input goes through valueFromPointer
 * and setNormalizedValue into that same path. Since the visuals are anchors, they follow the
 * parent's size without further work here.
 */
#include "engine/ui/Slider.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

Slider::Slider() = default;
Slider::~Slider() = default;

namespace {
bool isVertical(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom;
}
bool isReversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

float Slider::clampValue(float v) const {
    // std::clamp needs its bounds in order; sorting them allows a minimum above the maximum.
    v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::set(float v, bool notify) {
    v = clampValue(v);
    if (v == value_) {
        // The value is the same, but the range may have moved: value 5 goes from half to a quarter
        // when the maximum rises from 10 to 20.
        updateVisuals();
        return;
    }
    value_ = v;
    updateVisuals();
    // Called last, so listeners already see the new value and visuals.
    if (notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::setMinValue(float v) {
    minValue_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    maxValue_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    set(value_, true);
}

void Slider::setDirection(SliderDirection d) {
    direction_ = d;
    updateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works, as both differences change sign:
    // 10 to 0 at value 4 gives -6 / -10 = 0.6.
    if (std::fabs(maxValue_ - minValue_) < 1e-12f) return 0;
    return math::clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::setNormalizedValue(float n) { setValue(math::lerp(minValue_, maxValue_, math::clamp01(n))); }

void Slider::updateVisuals() {
    const int axis = isVertical(direction_) ? 1 : 0;
    const bool reverse = isReversed(direction_);
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Image* image = fill->sceneObject().getComponent<Image>();
        Vector2 mn(0), mx(1);
        if (image && image->type == ImageType::Filled) {
            // A filled image shows the value by its fill amount, so its rectangle keeps the full
            // anchors 0 to 1.
            image->setFillAmount(n);
        } else if (reverse) {
            // At n = 0.25 the fill covers 0.75 to 1 when reversed, and 0 to 0.25 otherwise.
            mn[axis] = 1.0f - n;
        } else {
            mx[axis] = n;
        }
        fill->setAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 mn(0), mx(1);
        // Both anchors meet at the value along the slider; across it the handle stretches with its
        // parent.
        mn[axis] = mx[axis] = reverse ? 1.0f - n : n;
        handle->setAnchors(mn, mx);
    }
}

void Slider::valueFromPointer(const PointerEventData& e) {
    RectTransform* part = handleRect ? handleRect.get() : fillRect.get();
    if (!part) return;
    // Measured in the parent of the handle or fill, which is the rectangle their anchors are
    // fractions of.
    auto* area = dynamic_cast<RectTransform*>(part->parent());
    if (!area) return;
    Canvas* canvas = Canvas::findFor(sceneObject());
    Vector2 local;
    if (!area->screenPointToLocalPoint(e.position, canvas ? canvas->eventCamera() : nullptr, local)) return;
    const int axis = isVertical(direction_) ? 1 : 0;
    const Rect r = area->rect();
    const float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // In an area 200 wide with its pivot in the middle, r.min() is -100, so local x 50 gives 150 /
    // 200 = 0.75, or 0.25 when reversed. Positions outside the area stop at the ends.
    float t = math::clamp01((local[axis] - r.min()[axis]) / size);
    if (isReversed(direction_)) t = 1.0f - t;
    setNormalizedValue(t);
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    // Checked again after the base class, since selecting may have run other handlers.
    if (isInteractable()) valueFromPointer(e);
}

void Slider::onDrag(PointerEventData& e) {
    if (isInteractable()) valueFromPointer(e);
}

// The value follows the pointer from the first pixel of movement.
void Slider::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::onEnable() {
    // The silent set() then brings the value into range and places the fill and handle without
    // calling listeners.
    Selectable::onEnable();
    set(value_, false);
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    using S = Slider;
    t.field("fillRect", &S::fillRect)
        .field("handleRect", &S::handleRect)
        .property<SliderDirection>(
            "direction", [](const S& s) { return s.direction(); },
            [](S& s, const SliderDirection& d) { s.setDirection(d); })
        .property<float>(
            "minValue", [](const S& s) { return s.minValue(); },
            [](S& s, const float& v) {
                // Reflection writes the range and rounding past the public setters, so that
                // onValueChanged stays silent. A value is limited by the range in force when it is
                // written: 5 written while the maximum is still 1 is stored as 1, so the range has
                // to come first.
                s.minValue_ = v;
                s.set(s.value_, false);
            })
        .property<float>(
            "maxValue", [](const S& s) { return s.maxValue(); },
            [](S& s, const float& v) {
                s.maxValue_ = v;
                s.set(s.value_, false);
            })
        .property<bool>(
            "wholeNumbers", [](const S& s) { return s.wholeNumbers(); },
            [](S& s, const bool& v) {
                s.wholeNumbers_ = v;
                s.set(s.value_, false);
            })
        .property<float>(
            "value", [](const S& s) { return s.value(); },
            [](S& s, const float& v) { s.setValueWithoutNotify(v); })
        .field("onValueChanged", &S::onValueChanged);
}

ENGINE_TYPE(Slider, Selectable)
ENGINE_ENUM(SliderDirection, SliderDirection::LeftToRight, SliderDirection::RightToLeft,
            SliderDirection::BottomToTop, SliderDirection::TopToBottom)

}  // namespace engine
