#pragma once
// A named image: a rectangle of a texture file, with its pivot, the pixels per world unit and a
// nine-slice border. The pixels themselves are optional (the drawing backend loads the texture
// file); code that makes images at run time can attach RGBA pixels instead.
// File form: {"type": "Sprite", "fields": {"texture": "textures/Coin.png", "rect": [0, 0, 64, 64]}}

#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/render/SharedAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class Sprite : public SharedAsset {
public:
    Sprite();
    ~Sprite() override;

    // A run-time sprite of the whole `width` × `height` texture at `texturePath`.
    static std::shared_ptr<Sprite> create(std::string texturePath, float width, float height,
                                          float pixelsPerUnit = 100.0f);

    // Texture file under the assets folder; empty when the pixels are attached.
    std::string texture;
    // Rectangle in texture pixels, from the bottom-left corner.
    Rect rect{0, 0, 0, 0};
    // Pivot as a fraction of the rectangle (0.5, 0.5: the centre).
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // Nine-slice border in pixels: left, bottom, right, top.
    Vector4 border{0, 0, 0, 0};

    // Size of the rectangle in world units.
    [[nodiscard]] Vector2 worldSize() const;
    [[nodiscard]] bool hasBorder() const noexcept { return border != Vector4(0); }

    // Attached pixels: RGBA, 8 bits each, rows from the bottom; empty when none.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const noexcept { return pixels_; }
    [[nodiscard]] int pixelWidth() const noexcept { return pixelWidth_; }
    [[nodiscard]] int pixelHeight() const noexcept { return pixelHeight_; }
    // Attaches pixels (width × height × 4 bytes, else std::invalid_argument); the rectangle becomes
    // the whole image when it was empty.
    void setPixels(int width, int height, std::vector<std::uint8_t> rgba);

    static void reflect(TypeBuilder<Sprite>& t);

private:
    std::vector<std::uint8_t> pixels_;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
};

}  // namespace engine
