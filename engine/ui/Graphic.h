#pragma once
// Base of everything a canvas draws (images, texts): a colour and whether pointers can hit it.
// A graphic is drawn and hit only while it is enabled, its object is active and it lies under an
// enabled canvas.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

namespace engine {

template <class T>
class TypeBuilder;
class Camera;
class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Graphic();
    ~Graphic() override;

    Color color = Color::white();
    // Pointers hit it; false lets them through to what lies beneath.
    bool raycastTarget = true;

    // A colour multiplied over `color` by selectables (hover, press, disabled); not saved.
    [[nodiscard]] const Color& tint() const noexcept { return tint_; }
    void setTint(const Color& c) noexcept { tint_ = c; }
    // What is drawn: colour times tint, with the alpha of the canvas groups above.
    [[nodiscard]] Color finalColor() const;

    [[nodiscard]] float alpha() const noexcept { return color.a; }
    void setAlpha(float a) noexcept { color.a = a; }

    // The nearest enabled canvas at or above this object.
    [[nodiscard]] Canvas* canvas() const;
    [[nodiscard]] RectTransform* rectTransform() const;

    // Whether a pointer at `screen` (pixels) falls on this graphic. `eventCamera` is the canvas's
    // (nullptr for overlay canvases).
    [[nodiscard]] virtual bool raycast(const Vector2& screen, const Camera* eventCamera) const;
    // Natural size for layout groups that control their children's sizes; 0 where it has none.
    [[nodiscard]] virtual Vector2 preferredSize() const { return {0, 0}; }

    void awake() override;

    static void reflect(TypeBuilder<Graphic>& t);

private:
    Color tint_ = Color::white();
};

}  // namespace engine
