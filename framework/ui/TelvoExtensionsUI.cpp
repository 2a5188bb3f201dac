// The UI half of TelvoExtensions: it needs the UI toolkit, which the core library does not link.
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/TelvoExtensions.h"

namespace Telvo {

void TelvoExtensions::setAlpha(engine::Graphic& graphic, float alpha) { graphic.setAlpha(alpha); }

void TelvoExtensions::setScale(engine::RectTransform& rectTransform, float scale) {
    rectTransform.setLocalScale(engine::Vector3(scale));
}

std::shared_ptr<engine::Sprite> TelvoExtensions::convertToSprite(const std::string& texturePath, int width,
                                                                 int height) {
    auto sprite =
        engine::Sprite::create(texturePath, static_cast<float>(width), static_cast<float>(height), 100.0f);
    sprite->pivot = engine::Vector2(0.0f, 0.0f);
    return sprite;
}

}  // namespace Telvo
