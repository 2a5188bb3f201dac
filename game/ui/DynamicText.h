#pragma once
// A flag icon and a text centred together: after the text changes, update() places the icon just
// left of the text's measured width and spreads the pair by `offset` of the screen width.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
class Text;
class RectTransform;
}  // namespace engine

class DynamicText : public engine::Component {
public:
    engine::Ref<engine::Text> textBox;
    engine::Ref<engine::RectTransform> flag;
    float offset = 0.05f;  // extra spread of icon and text, as a fraction of the screen width

    // Lays icon and text out again. It also runs every frame (it is the frame hook), where it
    // does nothing while the text, its box, the flag's width, the offset and the screen width
    // are as at the last layout.
    void update() override;

    static void reflect(engine::TypeBuilder<DynamicText>& t);

private:
    std::string laidOutText_;
    engine::Vector2 laidOutBox_{-1, -1};
    int laidOutScreenWidth_ = -1;
    float laidOutFlagWidth_ = -1;
    float laidOutOffset_ = -1;
};
