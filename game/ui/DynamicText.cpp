/*
 * Keeps an icon and a text laid out as one centred pair. update() compares the current inputs with
 * those recorded at the last layout and returns when they all match. Otherwise it records them,
 * refreshes the canvases, measures the text and moves both rectangles.
 */
#include "game/ui/DynamicText.h"

#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void DynamicText::update() {
    engine::Text* text = textBox.get();
    engine::RectTransform* icon = flag.get();
    if (!text || !icon) return;
    auto* box = dynamic_cast<engine::RectTransform*>(&text->transform());
    const engine::Vector2 boxSize = box ? box->rect().size() : engine::Vector2{0, 0};
    const float flagWidth = icon->sizeDelta().x;
    if (text->text() == laidOutText_ && boxSize == laidOutBox_ && engine::Screen::width() == laidOutScreenWidth_ &&
        flagWidth == laidOutFlagWidth_ && offset == laidOutOffset_)
        return;
    laidOutText_ = text->text();
    laidOutBox_ = boxSize;
    laidOutScreenWidth_ = engine::Screen::width();
    laidOutFlagWidth_ = flagWidth;
    laidOutOffset_ = offset;
    engine::Canvas::forceUpdateCanvases();
    // Measured at the size best fit draws with, at scale 1.
    const float width = text->preferredWidth(text->fontSizeUsed());
    // With a flag 40 wide and a text 100 wide, h is 20, so the icon goes to x -30 and the text to
    // 20. On a screen 1000 pixels wide, an offset of 0.05 then moves each of them 25 further out.
    const float h = flagWidth * 0.5f;
    const float spread = offset * static_cast<float>(engine::Screen::width()) * 0.5f;

    // Setting the anchored position first discards the previous layout's spread; otherwise the
    // shift added below would build up with every pass.
    icon->setAnchoredPosition({h - width * 0.5f, 0});
    engine::Vector3 p = icon->position();
    icon->setPosition({p.x - spread, p.y, p.z});

    if (!box) return;
    box->setAnchoredPosition({h, 0});
    p = box->position();
    box->setPosition({p.x + spread, p.y, p.z});
}

void DynamicText::reflect(engine::TypeBuilder<DynamicText>& t) {
    t.field("textBox", &DynamicText::textBox).field("flag", &DynamicText::flag).field("offset", &DynamicText::offset);
}

ENGINE_TYPE(DynamicText, engine::Component)
