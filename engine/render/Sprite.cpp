/*
 * Builds run-time sprites, converts their pixel rectangle to world units and takes in attached
 * pixel data. A sprite either names a texture file or carries its own pixels, and setPixels raises
 * the version so that drawing backends can notice new content.
 */
#include "engine/render/Sprite.h"

#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

std::shared_ptr<Sprite> Sprite::create(std::string texturePath, float width, float height,
                                       float pixelsPerUnit) {
    auto s = makeShared<Sprite>();
    s->setName(texturePath.empty() ? std::string("Sprite") : texturePath);
    s->texture = std::move(texturePath);
    s->rect = Rect(0, 0, width, height);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

// A zero or negative pixelsPerUnit falls back to 100, which avoids dividing by zero: a 64-pixel
// width then gives 0.64 units.
Vector2 Sprite::worldSize() const {
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return {rect.width / ppu, rect.height / ppu};
}

void Sprite::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // Checked before anything is stored, so a throw leaves the sprite as it was. Widening to
    // size_t first keeps the product out of int overflow; a 2 × 3 image needs 24 bytes.
    if (width < 0 || height < 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument(fmt::format(
            "[Sprite::setPixels] {0} bytes do not make a {1} × {2} RGBA image", rgba.size(), width, height));
    pixels_ = std::move(rgba);
    pixelWidth_ = width;
    pixelHeight_ = height;
    if (rect.width <= 0 || rect.height <= 0)
        rect = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    touch();
}

void Sprite::reflect(TypeBuilder<Sprite>& t) {
    t.field("texture", &Sprite::texture)
        .field("rect", &Sprite::rect)
        .field("pivot", &Sprite::pivot)
        .field("pixelsPerUnit", &Sprite::pixelsPerUnit)
        .field("border", &Sprite::border);
}

ENGINE_TYPE(Sprite, Asset)

}  // namespace engine
