#pragma once
// Lays out the active children of its object in a row, left to right: inside the padding, with
// `spacing` between them. Children keep their own sizes unless the group controls them (then
// their preferred size from their graphics, a text's preferred width for instance); with
// force-expand the free width is shared out among the children's cells, else the row as a whole
// is placed by childAlignment. Across the row each child is placed by childAlignment too. The
// layout is redone at every canvas update (and by layoutNow).

#include "engine/core/Component.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

template <class T>
class TypeBuilder;
class RectTransform;

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    [[nodiscard]] int horizontal() const noexcept { return left + right; }
    [[nodiscard]] int vertical() const noexcept { return top + bottom; }

    static void reflect(TypeBuilder<RectOffset>& t);
};

class HorizontalLayoutGroup : public Component {
public:
    HorizontalLayoutGroup();
    ~HorizontalLayoutGroup() override;

    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    // Right to left.
    bool reverseArrangement = false;

    void layoutNow();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<HorizontalLayoutGroup>& t);

private:
    struct Sizes {
        float min, preferred, flexible;
    };
    [[nodiscard]] Sizes childSizes(const RectTransform& child, int axis, bool control, bool expand) const;
    [[nodiscard]] float startOffset(const RectTransform& self, int axis, float requiredWithoutPadding) const;
};

}  // namespace engine
