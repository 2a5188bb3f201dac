/*
 * Arranges the active children of an object in a row by writing their anchors, sizes and
 * positions. layoutNow measures the children with childSizes, turns the totals into cells along
 * the width, then settles the height child by child; both passes write through placeAlong, with
 * startOffset giving the alignment shift. Enabling registers the group with the CanvasSystem and
 * lays it out at once, and disabling removes it.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

HorizontalLayoutGroup::HorizontalLayoutGroup() = default;
HorizontalLayoutGroup::~HorizontalLayoutGroup() = default;

namespace {

// Pins a child to the parent's top-left corner, `pos` from the left (axis 0) or top (axis 1).
void placeAlong(RectTransform& child, int axis, float pos, const float* size) {
    // With both anchors on one point, sizeDelta is the child's actual size, so it can be used as a
    // length below.
    child.setAnchors(Vector2(0, 1), Vector2(0, 1));
    Vector2 sd = child.sizeDelta();
    if (size) sd[axis] = *size;
    child.setSizeDelta(sd);
    const float s = sd[axis];
    Vector2 ap = child.anchoredPosition();
    // The position is that of the pivot, and y grows upwards while `pos` counts down from the top.
    // With pos 10, size 40 and pivot 0.25, x becomes 20 and y becomes -40.
    ap[axis] = axis == 0 ? pos + s * child.pivot()[axis] : -pos - s * (1.0f - child.pivot()[axis]);
    child.setAnchoredPosition(ap);
}

}  // namespace

HorizontalLayoutGroup::Sizes HorizontalLayoutGroup::childSizes(const RectTransform& child, int axis,
                                                               bool control, bool expand) const {
    Sizes s{0, 0, 0};
    // An uncontrolled child has equal minimum and preferred sizes, so a narrow row does not shrink
    // its cell. A controlled one may shrink to 0 and prefers the largest size among its enabled
    // graphics.
    if (!control) {
        s.min = s.preferred = child.sizeDelta()[axis];
    } else {
        for (Graphic* g : child.sceneObject().getComponents<Graphic>())
            if (g->isActiveAndEnabled()) s.preferred = std::max(s.preferred, g->preferredSize()[axis]);
    }
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

float HorizontalLayoutGroup::startOffset(const RectTransform& self, int axis,
                                         float requiredWithoutPadding) const {
    // Padding is added here, so callers must pass the content size without it. With height 100,
    // paddings of 10, content 40 and an alignment fraction of 0.5, the surplus is 40 and the start
    // 30.
    const float required =
        requiredWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const float surplus = self.rect().size()[axis] - required;
    const float align =
        axis == 0 ? horizontalFraction(childAlignment) : verticalFractionFromTop(childAlignment);
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * align;
}

void HorizontalLayoutGroup::layoutNow() {
    auto* self = dynamic_cast<RectTransform*>(&transform());
    if (!self) return;
    std::vector<Ref<RectTransform>> kids;
    for (SceneObject* c : sceneObject().children())
        if (c->activeSelf() && !c->isDestroyed())
            if (auto* r = dynamic_cast<RectTransform*>(&c->transform())) kids.emplace_back(r);
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    // Has to precede the gap count: size() - 1 is unsigned and would wrap for an empty row.
    if (kids.empty()) return;

    const Rect own = self->rect();
    // Along the row.
    std::vector<Sizes> along;
    float totalMin = static_cast<float>(padding.horizontal()), totalPref = totalMin, totalFlex = 0;
    for (auto& k : kids) {
        along.push_back(childSizes(*k, 0, childControlWidth, childForceExpandWidth));
        totalMin += along.back().min;
        totalPref += along.back().preferred;
        totalFlex += along.back().flexible;
    }
    const float gaps = spacing * static_cast<float>(kids.size() - 1);
    totalMin += gaps;
    // Keeps the preferred total at or above the minimum, so the range divided by below is not
    // negative.
    totalPref = std::max(totalMin, totalPref + gaps);

    float pos = static_cast<float>(padding.left);
    float perFlexible = 0;
    const float surplus = own.width - totalPref;
    // Width 400, paddings of 10, spacing 5 and two uncontrolled 100-wide children with
    // force-expand prefer 225 in total; the surplus of 175 widens each cell by 87.5, and the
    // second starts at 202.5. Without a surplus the row starts at the left padding, whatever the
    // alignment.
    if (surplus > 0) {
        if (totalFlex == 0)
            pos = startOffset(*self, 0, totalPref - static_cast<float>(padding.horizontal()));
        else
            perFlexible = surplus / totalFlex;
    }
    // Controlled children shrink in step when space is short: a minimum of 25, a preferred total
    // of 225 and a width of 125 give 0.5, so each gets half its preferred width. Equal totals
    // would divide by zero.
    const float minToPref =
        totalMin != totalPref ? math::clamp01((own.width - totalMin) / (totalPref - totalMin)) : 0.0f;
    const float alignX = horizontalFraction(childAlignment);
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform* k = kids[i].get();
        if (!k) continue;
        const float cell =
            math::lerp(along[i].min, along[i].preferred, minToPref) + along[i].flexible * perFlexible;
        if (childControlWidth)
            placeAlong(*k, 0, pos, &cell);
        else
            placeAlong(*k, 0, pos + (cell - k->sizeDelta().x) * alignX, nullptr);
        pos += cell + spacing;
    }

    // Across the row.
    const float inner = own.height - static_cast<float>(padding.vertical());
    const float alignY = verticalFractionFromTop(childAlignment);
    for (auto& r : kids) {
        RectTransform* k = r.get();
        if (!k) continue;
        const Sizes s = childSizes(*k, 1, childControlHeight, childForceExpandHeight);
        // std::clamp requires an upper bound no lower than the lower one, hence the inner max. A
        // force-expanded cell fills the padded height but does not go below the child's minimum.
        const float required =
            std::clamp(inner, s.min, std::max(s.min, s.flexible > 0 ? own.height : s.preferred));
        const float start = startOffset(*self, 1, required);
        if (childControlHeight)
            placeAlong(*k, 1, start, &required);
        else
            placeAlong(*k, 1, start + (required - k->sizeDelta().y) * alignY, nullptr);
    }
}

void HorizontalLayoutGroup::awake() { RectTransform::ensure(sceneObject()); }

void HorizontalLayoutGroup::onEnable() {
    CanvasSystem::current().add(*this);
    layoutNow();
}

void HorizontalLayoutGroup::onDisable() {
    // There may be no current runtime here, and then there is no registration to undo.
    if (Runtime* rt = Runtime::currentOrNull()) rt->module<CanvasSystem>().remove(*this);
}

void RectOffset::reflect(TypeBuilder<RectOffset>& t) {
    t.field("left", &RectOffset::left)
        .field("right", &RectOffset::right)
        .field("top", &RectOffset::top)
        .field("bottom", &RectOffset::bottom);
}

void HorizontalLayoutGroup::reflect(TypeBuilder<HorizontalLayoutGroup>& t) {
    using H = HorizontalLayoutGroup;
    t.field("padding", &H::padding)
        .field("spacing", &H::spacing)
        .field("childAlignment", &H::childAlignment)
        .field("childControlWidth", &H::childControlWidth)
        .field("childControlHeight", &H::childControlHeight)
        .field("childForceExpandWidth", &H::childForceExpandWidth)
        .field("childForceExpandHeight", &H::childForceExpandHeight)
        .field("reverseArrangement", &H::reverseArrangement);
}

ENGINE_STRUCT(RectOffset)
ENGINE_TYPE(HorizontalLayoutGroup, Component)

}  // namespace engine
