/*
 * Computes the drawn colour of a canvas element and tests whether a screen point falls in its
 * rectangle, relying on the canvas, group and transform found from its object. awake ensures the
 * RectTransform without which raycast reports no hit.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

Color Graphic::finalColor() const {
    Color c = color * tint_;
    // Groups fade alpha alone; red, green and blue keep their tinted values.
    c.a *= CanvasGroup::alphaOf(sceneObject());
    return c;
}

Canvas* Graphic::canvas() const { return Canvas::findFor(sceneObject()); }

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

bool Graphic::raycast(const Vector2& screen, const Camera* eventCamera) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->containsScreenPoint(screen, eventCamera);
}

void Graphic::awake() { RectTransform::ensure(sceneObject()); }

void Graphic::reflect(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

ENGINE_TYPE(Graphic, Component)

}  // namespace engine
