#pragma once
// A value between a minimum and a maximum, shown by a fill rectangle (stretched from the start
// of its parent to the value, or an image filled to it) and a handle; pressing or dragging in
// the slider's area sets the value under the pointer.

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    Slider();
    ~Slider() override;

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UIEvent<float> onValueChanged;

    [[nodiscard]] SliderDirection direction() const noexcept { return direction_; }
    void setDirection(SliderDirection d);
    [[nodiscard]] float minValue() const noexcept { return minValue_; }
    [[nodiscard]] float maxValue() const noexcept { return maxValue_; }
    [[nodiscard]] bool wholeNumbers() const noexcept { return wholeNumbers_; }
    // Changing the range or the rounding re-clamps the value (and reports a change).
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    [[nodiscard]] float value() const noexcept { return value_; }
    // Clamped to the range and rounded with wholeNumbers; sends onValueChanged when it changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0..1 across the range (0 when the range is empty).
    [[nodiscard]] float normalizedValue() const;
    void setNormalizedValue(float n);

    void onPointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onEnable() override;

    static void reflect(TypeBuilder<Slider>& t);

private:
    [[nodiscard]] float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void valueFromPointer(const PointerEventData& e);

    SliderDirection direction_ = SliderDirection::LeftToRight;
    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace engine
