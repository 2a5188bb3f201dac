#pragma once
// One-line conveniences on UI widgets; the UI half of TelvoExtensions (kept apart because the
// core library does not link the UI toolkit).
//
//   TelvoUIExtensions::setAlpha(fadeImage, 0.0f);
//   float oldY = TelvoUIExtensions::setY(panel, 120.0f);

#include "engine/render/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Graphic;
class RectTransform;
class Transform;
}  // namespace engine

namespace Telvo {

class TelvoUIExtensions {
public:
    // Sets only the alpha of an image's or a text's colour.
    static void setAlpha(engine::Graphic& graphic, float alpha);
    // A uniform local scale.
    static void setScale(engine::RectTransform& rectTransform, float scale);
    // Sets one coordinate of the world position and returns that coordinate's previous value.
    static float setX(engine::Transform& transform, float x);
    static float setY(engine::Transform& transform, float y);
    static float setZ(engine::Transform& transform, float z);
    // The whole `width` x `height` texture at `texturePath` as a sprite with its pivot at the
    // lower-left corner and 100 pixels per unit.
    [[nodiscard]] static std::shared_ptr<engine::Sprite> convertToSprite(const std::string& texturePath,
                                                                         int width, int height);
};

}  // namespace Telvo
