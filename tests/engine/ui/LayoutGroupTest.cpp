#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

class LayoutGroupTest : public UiTest {
protected:
    // A 300 x 100 row at the canvas's bottom-left corner.
    HorizontalLayoutGroup& makeRow() {
        Canvas& canvas = makeCanvas("Canvas");
        RectTransform& row = makeRect("Row", canvas.sceneObject(), {0, 0}, {300, 100});
        return row.sceneObject().addComponent<HorizontalLayoutGroup>();
    }
    RectTransform& addChild(HorizontalLayoutGroup& g, const std::string& name, Vector2 size) {
        return makeRect(name, g.sceneObject(), {0, 0}, size);
    }
    // The child's corners in canvas pixels: (left, bottom, right, top).
    static Vector4 box(const RectTransform& r) {
        const auto c = r.worldCorners();
        return {c[0].x, c[0].y, c[2].x, c[2].y};
    }
    static void expectBox(const RectTransform& r, Vector4 want) {
        const Vector4 got = box(r);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-3f) << r.sceneObject().name() << " edge " << i;
    }
};

TEST_F(LayoutGroupTest, ChildrenLineUpInsideThePaddingWithSpacing) {
    HorizontalLayoutGroup& g = makeRow();
    g.padding = {10, 20, 5, 15};
    g.spacing = 6;
    g.childForceExpandWidth = false;
    g.childForceExpandHeight = false;
    RectTransform& a = addChild(g, "A", {40, 30});
    RectTransform& b = addChild(g, "B", {50, 20});
    struct Case {
        TextAnchor align;
        float startX;  // left edge of A
        float topY;    // top edges of the children (row spans 0..100, padding top 5, bottom 15)
        float middleBias;
    };
    // Content width 40 + 6 + 50 = 96 of the 270 inside the padding.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 10, 95, 0},
        {TextAnchor::MiddleCenter, 10 + (270 - 96) * 0.5f, 0, 1},
        {TextAnchor::LowerRight, 10 + 270 - 96, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        g.childAlignment = c.align;
        g.layoutNow();
        const float ax = c.startX, bx = c.startX + 40 + 6;
        if (c.middleBias == 0) {
            expectBox(a, {ax, 95 - 30, ax + 40, 95});
            expectBox(b, {bx, 95 - 20, bx + 50, 95});
        } else if (c.middleBias == 1) {
            // Each child centred in the 80 between the paddings: from 15 to 95, middle 55.
            expectBox(a, {ax, 55 - 15, ax + 40, 55 + 15});
            expectBox(b, {bx, 55 - 10, bx + 50, 55 + 10});
        } else {
            expectBox(a, {ax, 15, ax + 40, 45});
            expectBox(b, {bx, 15, bx + 50, 35});
        }
    }
}

TEST_F(LayoutGroupTest, ForceExpandSharesTheFreeWidthAmongTheCells) {
    HorizontalLayoutGroup& g = makeRow();
    g.childForceExpandHeight = false;
    // Three 20-wide ticks in 300: 240 free, 80 per cell; each tick at the left of its cell.
    RectTransform& a = addChild(g, "A", {20, 10});
    RectTransform& b = addChild(g, "B", {20, 10});
    RectTransform& c = addChild(g, "C", {20, 10});
    g.layoutNow();
    EXPECT_NEAR(box(a).x, 0, 1e-3f);
    EXPECT_NEAR(box(b).x, 100, 1e-3f);
    EXPECT_NEAR(box(c).x, 200, 1e-3f);

    // Controlling the width makes each child its cell; expanding the height fills the row.
    g.childControlWidth = true;
    g.childControlHeight = true;
    g.childForceExpandHeight = true;
    g.layoutNow();
    expectBox(a, {0, 0, 100, 100});
    expectBox(c, {200, 0, 300, 100});

    // Reversed, the last child comes first.
    g.reverseArrangement = true;
    g.layoutNow();
    expectBox(c, {0, 0, 100, 100});
}

TEST_F(LayoutGroupTest, ControlledWidthsComeFromTheChildrensPreferredSizes) {
    HorizontalLayoutGroup& g = makeRow();
    g.childControlWidth = true;
    g.childForceExpandWidth = false;
    g.spacing = 10;
    RectTransform& label = addChild(g, "Label", {1, 1});
    Text& text = label.sceneObject().addComponent<Text>();
    text.setText("Coins");
    text.fontSize = 20;
    RectTransform& icon = addChild(g, "Icon", {1, 1});
    icon.sceneObject().addComponent<Image>();  // no sprite: no preferred width
    g.layoutNow();
    const float w = text.preferredWidth();
    EXPECT_GT(w, 40.0f);
    EXPECT_NEAR(label.rect().width, w, 1e-3f);
    EXPECT_NEAR(box(icon).x, w + 10, 1e-3f);
}

TEST_F(LayoutGroupTest, TheLayoutFollowsAddedAndHiddenChildrenAtTheNextUpdate) {
    HorizontalLayoutGroup& g = makeRow();
    g.childForceExpandWidth = false;
    g.spacing = 5;
    RectTransform& a = addChild(g, "A", {40, 10});
    RectTransform& b = addChild(g, "B", {40, 10});
    frames(1);
    EXPECT_NEAR(box(b).x, 45, 1e-3f);

    a.sceneObject().setActive(false);
    RectTransform& c = addChild(g, "C", {40, 10});
    frames(1);
    EXPECT_NEAR(box(b).x, 0, 1e-3f);
    EXPECT_NEAR(box(c).x, 45, 1e-3f);

    // Widening the row moves right-aligned children along.
    g.childAlignment = TextAnchor::UpperRight;
    dynamic_cast<RectTransform&>(g.transform()).setSizeDelta({400, 100});
    frames(1);
    EXPECT_NEAR(box(c).z, 400, 1e-3f);
    EXPECT_NEAR(box(b).x, 400 - 85, 1e-3f);
}

}  // namespace
