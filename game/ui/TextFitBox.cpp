/*
 * Sets a box's width from the text it holds. lateUpdate() compares the text, its wanted size, the
 * margin and the minimum with those of the last layout, and only on a difference asks
 * fittedWidth() for a new width.
 */
#include "game/ui/TextFitBox.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

// The size a text wants to be drawn at: best fit would shrink it to whatever box it is given.
int wantedSize(const engine::Text& t) { return t.resizeTextForBestFit ? t.resizeTextMaxSize : t.fontSize; }

}  // namespace

// An unset box falls back to this object's own transform, and the result is null when that is not
// a RectTransform.
engine::RectTransform* TextFitBox::fitted() const {
    if (engine::RectTransform* b = box.get()) return b;
    return dynamic_cast<engine::RectTransform*>(&const_cast<TextFitBox*>(this)->transform());
}

float TextFitBox::fittedWidth() const {
    const engine::Text* t = text.get();
    const engine::RectTransform* b = fitted();
    if (!t || !b) return 0;
    const auto* own = dynamic_cast<const engine::RectTransform*>(&t->transform());
    // What the box holds besides the text's rectangle stays as authored.
    const float around = own && own != b ? b->rect().width - own->rect().width : 0.0f;
    // For a box 200 wide whose text rectangle is 150, around is 50; a text measuring 80 with
    // margin 24 gives 154. A stretching text rectangle then becomes 104, so around is 50 again and
    // the width holds steady.
    return std::max(minWidth, t->preferredWidth(wantedSize(*t)) + margin + around);
}

void TextFitBox::lateUpdate() {
    const engine::Text* t = text.get();
    engine::RectTransform* b = fitted();
    if (!t || !b) return;
    const int size = wantedSize(*t);
    if (t->text() == laidOutText_ && size == laidOutSize_ && margin == laidOutMargin_ && minWidth == laidOutMin_) return;
    laidOutText_ = t->text();
    laidOutSize_ = size;
    laidOutMargin_ = margin;
    laidOutMin_ = minWidth;
    b->setSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, fittedWidth());
}

void TextFitBox::reflect(engine::TypeBuilder<TextFitBox>& t) {
    t.field("text", &TextFitBox::text)
        .field("box", &TextFitBox::box)
        .field("margin", &TextFitBox::margin)
        .field("minWidth", &TextFitBox::minWidth);
}

ENGINE_TYPE(TextFitBox, engine::Component)
