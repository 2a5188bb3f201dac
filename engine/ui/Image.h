#pragma once
// A sprite (or a plain colour when it has none) drawn in the element's rectangle. Filled images
// show only part of it: horizontally from the left or right edge, vertically from the bottom or
// top, or as a radial wedge, in proportion to fillAmount (loading bars, progress bars, timers).

#include "engine/render/AssetHandle.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    Image();
    ~Image() override;

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 right, 2 top, 3 left (Radial90: the corners from bottom-left, clockwise).
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Draws the sprite at its own aspect ratio inside the rectangle.
    bool preserveAspect = false;

    [[nodiscard]] Sprite* sprite() const noexcept { return sprite_.get(); }
    void setSprite(Sprite* sprite) { sprite_.reset(sprite); }
    void setSprite(const std::shared_ptr<Sprite>& sprite) { sprite_.reset(sprite.get()); }

    // 0..1; only filled images use it.
    [[nodiscard]] float fillAmount() const noexcept { return fillAmount_; }
    void setFillAmount(float amount);

    // The part of the rectangle that is drawn, in local space: the sprite's aspect kept when
    // asked for, and for horizontal and vertical fills only the filled part. Radial fills report
    // the whole rectangle (the wedge is cut when drawing).
    [[nodiscard]] Rect drawnRect() const;
    // The sprite's size in pixels (0 without a sprite).
    [[nodiscard]] Vector2 preferredSize() const override;
    // Sizes the rectangle to the sprite.
    void setNativeSize();

    static void reflect(TypeBuilder<Image>& t);

private:
    AssetHandle<Sprite> sprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
