#pragma once
// Text placed in the world (counters over building sites, prices on pay points). The text lies
// on the object's XY plane, reading along +X, seen from a camera looking along +Z; with
// faceCamera the drawing backend turns it to face the camera instead (facingRotation).

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <string>

namespace engine {

template <class T>
class TypeBuilder;
class Camera;

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class WorldText : public Component {
public:
    WorldText();
    ~WorldText() override;

    std::string text;
    // Font size in points; characterSize world units per point-size em give the drawn height:
    // a line is fontSize × characterSize world units tall.
    float fontSize = 36.0f;
    float characterSize = 0.1f;
    Color color = Color::white();
    TextAlignment alignment = TextAlignment::Center;
    bool faceCamera = false;
    // Font name for the drawing backend; empty: its default font.
    std::string font;
    int sortingOrder = 0;

    // Plain accessors (tweens and game code).
    [[nodiscard]] const std::string& getText() const noexcept { return text; }
    void setText(std::string t) { text = std::move(t); }
    [[nodiscard]] Color getColor() const noexcept { return color; }
    void setColor(const Color& c) noexcept { color = c; }

    // Height of one line in world units (before the object's scale).
    [[nodiscard]] float lineHeight() const noexcept { return fontSize * characterSize; }
    // The world rotation to draw with: the transform's, or with faceCamera one that turns the
    // text's front towards `camera` (upright, about the world Y axis only).
    [[nodiscard]] Quaternion facingRotation(const Camera* camera) const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<WorldText>& t);
};

}  // namespace engine
