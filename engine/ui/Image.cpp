/*
 * Works out which part of an element's rectangle an image covers and sizes the element to its
 * sprite. drawnRect takes the layout rectangle, fits the sprite's aspect into it and then cuts it
 * by the fill amount; preferredSize supplies the sprite size to it and to setNativeSize.
 */
#include "engine/ui/Image.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Image::Image() = default;
Image::~Image() = default;

void Image::setFillAmount(float amount) { fillAmount_ = math::clamp01(amount); }

Vector2 Image::preferredSize() const {
    const Sprite* s = sprite();
    return s ? Vector2(s->rect.width, s->rect.height) : Vector2(0);
}

void Image::setNativeSize() {
    RectTransform* rt = rectTransform();
    const Vector2 size = preferredSize();
    // Without a sprite the rectangle is left as it is rather than collapsed to nothing.
    if (!rt || size == Vector2(0)) return;
    // Joining the anchors makes sizeDelta the full size instead of an addition to a stretched
    // span.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta(size);
}

Rect Image::drawnRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    const Vector2 spriteSize = preferredSize();
    if (preserveAspect && spriteSize.x > 0 && spriteSize.y > 0 && r.width > 0 && r.height > 0) {
        const float spriteAspect = spriteSize.x / spriteSize.y;
        const float rectAspect = r.width / r.height;
        const Vector2 pivot = rt->pivot();
        // The pivot decides where the spare space goes: a square sprite in a 200 by 100 rectangle
        // with pivot 0.5 becomes 100 wide and moves right by 50.
        if (rectAspect > spriteAspect) {
            const float w = r.height * spriteAspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            const float h = r.width / spriteAspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    // Runs after the aspect fit, so the amount is a share of the fitted sprite: 0.25 of a width of
    // 100 leaves 25, shifted by 75 when filling from the right.
    if (type == ImageType::Filled) {
        if (fillMethod == FillMethod::Horizontal) {
            const float w = r.width * fillAmount_;
            if (fillOrigin == 1) r.x += r.width - w;
            r.width = w;
        } else if (fillMethod == FillMethod::Vertical) {
            const float h = r.height * fillAmount_;
            if (fillOrigin == 1) r.y += r.height - h;
            r.height = h;
        }
    }
    return r;
}

void Image::reflect(TypeBuilder<Image>& t) {
    // Sprite and fill amount go through their setters, so a loaded amount is clamped to 0..1 too.
    t.property<Ref<Sprite>>(
         "sprite", [](const Image& i) { return Ref<Sprite>(i.sprite()); },
         [](Image& i, const Ref<Sprite>& s) { i.setSprite(s.get()); })
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .property<float>(
            "fillAmount", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, const float& f) { i.setFillAmount(f); })
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect);
}

ENGINE_TYPE(Image, Graphic)
ENGINE_ENUM(ImageType, ImageType::Simple, ImageType::Sliced, ImageType::Tiled, ImageType::Filled)
ENGINE_ENUM(FillMethod, FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90,
            FillMethod::Radial180, FillMethod::Radial360)

}  // namespace engine
