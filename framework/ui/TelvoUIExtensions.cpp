/*
 * Small helpers that forward to the widget, transform and sprite calls, with setX, setY and setZ
 * sharing one routine.
 */
#include "framework/ui/TelvoUIExtensions.h"

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Telvo {

namespace {
// Copies the whole position, changes one component and writes it back, so the other two axes keep
// their values. The axis is 0, 1 or 2 for x, y or z, and the old value is read before it is
// overwritten.
float setAxis(engine::Transform& transform, int axis, float value) {
    engine::Vector3 p = transform.position();
    const float previous = p[axis];
    p[axis] = value;
    transform.setPosition(p);
    return previous;
}
}  // namespace

void TelvoUIExtensions::setAlpha(engine::Graphic& graphic, float alpha) { graphic.setAlpha(alpha); }

void TelvoUIExtensions::setScale(engine::RectTransform& rectTransform, float scale) {
    rectTransform.setLocalScale(engine::Vector3(scale));
}

float TelvoUIExtensions::setX(engine::Transform& transform, float x) { return setAxis(transform, 0, x); }
float TelvoUIExtensions::setY(engine::Transform& transform, float y) { return setAxis(transform, 1, y); }
float TelvoUIExtensions::setZ(engine::Transform& transform, float z) { return setAxis(transform, 2, z); }

std::shared_ptr<engine::Sprite> TelvoUIExtensions::convertToSprite(const std::string& texturePath, int width,
                                                                   int height) {
    auto sprite =
        engine::Sprite::create(texturePath, static_cast<float>(width), static_cast<float>(height), 100.0f);
    // The pivot is set after creation; at 100 pixels per unit, a 200 x 100 texture spans 2 x 1
    // units from it.
    sprite->pivot = engine::Vector2(0.0f, 0.0f);
    return sprite;
}

}  // namespace Telvo
