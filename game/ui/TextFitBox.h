#pragma once
// Sizes a box to the text inside it: the box's width is the text's measured width plus what the
// box holds besides the text (an icon, the paddings) plus `margin`, so a short number gets a small
// box and the largest one still fits. The text's rectangle is expected to stretch with the box.
// It lays out in lateUpdate, after the frame's changes of the text, and only when the text or
// its size changed: the same text always gives the same width.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
class Text;
class RectTransform;
}  // namespace engine

class TextFitBox : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::RectTransform> box;  // empty: this object's own rectangle
    float margin = 24.0f;                    // canvas units left free around the text, both sides together
    float minWidth = 0.0f;                   // canvas units

    // The width the box gets for the text it holds now.
    [[nodiscard]] float fittedWidth() const;

    void lateUpdate() override;

    static void reflect(engine::TypeBuilder<TextFitBox>& t);

private:
    [[nodiscard]] engine::RectTransform* fitted() const;

    std::string laidOutText_;
    int laidOutSize_ = -1;
    float laidOutMargin_ = -1;
    float laidOutMin_ = -1;
};
