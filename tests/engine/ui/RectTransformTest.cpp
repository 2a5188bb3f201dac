/*
 * Checks how a RectTransform turns anchors, pivot, anchored position and size delta into a local
 * position, a rect and world corners. The fixture supplies a parent of known size and children
 * under it, so the expected numbers can be worked out by hand from the parent's corners. Values
 * are set on a child or its parent and the derived geometry is read back at once, with no frame
 * run in between. Later tests cover reparenting, the field round trip and giving a plain object a
 * rectangle.
 */
#include "engine/ui/RectTransform.h"

#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

class RectTransformTest : public UiTest {
protected:
    // A 400 x 200 parent at the world origin, pivot in its centre: its rect is (-200, -100) .. (200, 100).
    RectTransform& makeParent() {
        SceneObject& o = scene().createObject("Parent");
        RectTransform& r = RectTransform::ensure(o);
        // Only the size is set here, so the centred pivot and the place at the origin are what a
        // new RectTransform starts with.
        r.setSizeDelta({400, 200});
        return r;
    }
    RectTransform& makeChild(RectTransform& parent, const std::string& name = "Child") {
        SceneObject& o = scene().createObject(name);
        RectTransform& r = RectTransform::ensure(o);
        // With false the child keeps its anchored values and is laid out against the new parent,
        // instead of holding its world placement.
        r.setParent(&parent, false);
        return r;
    }
};

struct LayoutCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector2 localPosition;  // expected, in the parent's space
    Rect rect;              // expected, in the element's space
};

TEST_F(RectTransformTest, AnchorsPivotAndAnchoredPositionPlaceTheElementInItsParent) {
    // Size is sizeDelta plus the anchor span times the parent size; the local position is
    // anchoredPosition plus the point that the pivot picks between the two anchors; the rect
    // starts at minus pivot times size. For the horizontal stretch the width is 400 - 40 = 360, x
    // is -200 + 20 = -180, and the rect starts at (0, -15).
    const LayoutCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {100, 50},
         {10, 20},
         {-50, -25, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {100, 50}, {-195, -95}, {0, 0, 100, 50}},
        {"top-right corner, pivot top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {190, 90},
         {-100, -50, 100, 50}},
        {"top-left anchor, centred pivot",
         {0, 1},
         {0, 1},
         {0.5f, 0.5f},
         {50, -25},
         {100, 50},
         {-150, 75},
         {-50, -25, 100, 50}},
        {"full stretch with a margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -10},
         {0, 0},
         {-190, -95, 380, 190}},
        {"horizontal stretch, pivot on the left",
         {0, 0.5f},
         {1, 0.5f},
         {0, 0.5f},
         {20, 0},
         {-40, 30},
         {-180, 0},
         {0, -15, 360, 30}},
        {"pivot outside the rect",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {2, -1},
         {0, 0},
         {10, 10},
         {0, 0},
         {-20, 10, 10, 10}},
    };
    RectTransform& parent = makeParent();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case adds one more child to the same parent, so the numbers also rely on siblings
        // not affecting each other.
        RectTransform& r = makeChild(parent);
        r.setAnchors(c.anchorMin, c.anchorMax);
        r.setPivot(c.pivot);
        r.setAnchoredPosition(c.anchoredPosition);
        r.setSizeDelta(c.sizeDelta);
        expectNear(Vector2(r.localPosition()), c.localPosition);
        const Rect got = r.rect();
        expectNear(got.position(), c.rect.position());
        expectNear(got.size(), c.rect.size());
        // The rect in the parent's space is the same whichever way it is computed.
        const auto corners = r.worldCorners();
        // World and parent space coincide because the parent sits unrotated at the origin. Corner
        // 0 is the bottom-left and corner 2 the top-right: (-195, -95) and (-95, -45) in the
        // second case.
        expectNear(corners[0], Vector3(c.localPosition + c.rect.min(), 0));
        expectNear(corners[2], Vector3(c.localPosition + c.rect.max(), 0));
    }
}

TEST_F(RectTransformTest, OffsetsOfAStretchedElementAreDistancesFromTheParentEdges) {
    RectTransform& parent = makeParent();
    // Away from the origin, a mix-up of world and parent coordinates would show in the corners
    // below.
    parent.transform().setPosition({1000, 500, 0});
    RectTransform& r = makeChild(parent);
    r.setAnchors({0, 0}, {1, 1});
    r.setOffsetMin({10, 20});
    r.setOffsetMax({-30, -40});
    expectNear(r.offsetMin(), {10, 20});
    expectNear(r.offsetMax(), {-30, -40});
    // The size delta is offsetMax - offsetMin: -30 - 10 = -40 and -40 - 20 = -60, which leaves a
    // 360 x 140 rect.
    expectNear(r.sizeDelta(), {-40, -60});
    const auto c = r.worldCorners();
    expectNear(c[0], {1000 - 200 + 10, 500 - 100 + 20, 0});  // bottom-left
    expectNear(c[1], {1000 - 200 + 10, 500 + 100 - 40, 0});  // top-left
    expectNear(c[2], {1000 + 200 - 30, 500 + 100 - 40, 0});  // top-right
    expectNear(c[3], {1000 + 200 - 30, 500 - 100 + 20, 0});  // bottom-right

    // Setting one corner leaves the other where it is.
    r.setOffsetMin({0, 0});
    // Holding this corner takes a change of both stored values: sizeDelta goes to (-30, -40) and,
    // with the centred pivot, anchoredPosition goes from (-10, -10) to (-15, -20).
    expectNear(r.offsetMax(), {-30, -40});
    expectNear(r.worldCorners()[0], {800, 400, 0});
}

TEST_F(RectTransformTest, ChildrenFollowWhenTheParentRectChanges) {
    RectTransform& parent = makeParent();
    RectTransform& corner = makeChild(parent, "Corner");  // 20 x 20 in the top-right corner
    corner.setAnchors({1, 1}, {1, 1});
    corner.setPivot({1, 1});
    corner.setSizeDelta({20, 20});
    RectTransform& fill = makeChild(parent, "Fill");  // the whole parent less 10 on each side
    fill.setAnchors({0, 0}, {1, 1});
    fill.setSizeDelta({-20, -20});
    RectTransform& grandchild = makeChild(fill, "Grandchild");  // the fill's bottom-left corner
    grandchild.setAnchors({0, 0}, {0, 0});
    grandchild.setPivot({0, 0});

    parent.setSizeDelta({600, 300});
    expectNear(corner.worldCorners()[2], {300, 150, 0});
    expectNear(fill.rect().size(), {580, 280});
    // The change has to pass through two levels: the fill's bottom-left is (-300 + 10, -150 + 10),
    // and the grandchild's pivot sits on it.
    expectNear(grandchild.worldCorners()[0], {-290, -140, 0});

    // Moving the parent's pivot moves its rect, and the children with it.
    parent.setPivot({0, 0});
    // The parent's position stays at the origin while its rect becomes (0, 0) .. (600, 300), so
    // its top-right corner is now (600, 300).
    expectNear(corner.worldCorners()[2], {600, 300, 0});
    expectNear(grandchild.worldCorners()[0], {10, 10, 0});
    expectNear(corner.anchoredPosition(), {0, 0});
}

TEST_F(RectTransformTest, SettingTheLocalPositionMovesTheAnchoredPosition) {
    RectTransform& parent = makeParent();
    RectTransform& r = makeChild(parent);
    r.setAnchors({0, 1}, {0, 1});  // reference point: the parent's top-left corner (-200, 100)
    r.setLocalPosition({-150, 60, 7});
    expectNear(r.anchoredPosition(), {50, -40});
    EXPECT_FLOAT_EQ(r.localPosition().z, 7);

    // The layout then holds the new anchored position.
    parent.setSizeDelta({200, 100});
    // The parent's top-left corner is now (-100, 50), so the kept offset (50, -40) gives (-50,
    // 10). The layout works in x and y and must leave z alone.
    expectNear(Vector2(r.localPosition()), {-100 + 50, 50 - 40});
    EXPECT_FLOAT_EQ(r.localPosition().z, 7);
}

TEST_F(RectTransformTest, ReparentingKeepsTheLayoutOrTheWorldPlacementAsAsked) {
    RectTransform& a = makeParent();
    SceneObject& bo = scene().createObject("Other");
    RectTransform& b = RectTransform::ensure(bo);
    b.setSizeDelta({100, 100});
    b.setPosition({500, 0, 0});

    RectTransform& r = makeChild(a);
    r.setAnchors({1, 1}, {1, 1});
    r.setAnchoredPosition({-5, -5});
    r.setParent(&b, false);  // keeps its anchors: top-right of the new parent
    expectNear(r.anchoredPosition(), {-5, -5});
    // The top-right corner of the new parent is (550, 50), so the element lands on (545, 45).
    expectNear(r.position(), {500 + 50 - 5, 50 - 5, 0});

    const Vector3 world = r.position();
    r.setParent(&a, true);  // stays where it is on screen
    expectNear(r.position(), world);
    // The world point (545, 45) is now measured from the first parent's top-right corner (200,
    // 100), which gives (345, -55).
    expectNear(r.anchoredPosition(), Vector2(world) - Vector2(200, 100));
}

TEST_F(RectTransformTest, EdgeInsetsAndSizesAlongOneAxis) {
    RectTransform& parent = makeParent();
    RectTransform& r = makeChild(parent);
    // Each call fixes one axis only, so the second must not disturb the right inset set by the
    // first.
    r.setInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 50);
    r.setInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 30);
    expectNear(r.worldCorners()[2], {190, 95, 0});
    expectNear(r.rect().size(), {50, 30});

    r.setAnchors({0, 0}, {1, 0});
    r.setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(r.rect().width, 100);
    // The anchors span the parent's 400, so a width of 100 needs a size delta of 100 - 400.
    EXPECT_FLOAT_EQ(r.sizeDelta().x, -300);
}

TEST_F(RectTransformTest, ReadingFieldsGivesTheSameLayoutAsTheSetters) {
    RectTransform& parent = makeParent();
    RectTransform& made = makeChild(parent, "Made");
    made.setAnchors({0.2f, 0}, {0.8f, 1});
    made.setPivot({0, 1});
    made.setAnchoredPosition({3, -4});
    made.setSizeDelta({-10, 6});
    const Value fields = writeFields(made);

    // The copy needs the same parent, because stretched anchors take their size from it: the width
    // is 0.6 * 400 - 10 = 230.
    RectTransform& loaded = makeChild(parent, "Loaded");
    readFields(loaded, fields);
    expectNear(loaded.position(), made.position());
    expectNear(loaded.rect().size(), made.rect().size());
    EXPECT_EQ(TypeRegistry::instance().typeOf(loaded)->name(), "RectTransform");
}

TEST_F(RectTransformTest, EnsureKeepsThePlacementAndTheChildren) {
    SceneObject& parent = scene().createObject("Plain");
    parent.transform().setPosition({10, 20, 30});
    SceneObject& child = scene().createObject("Kid");
    child.transform().setParent(&parent.transform(), false);
    child.transform().setLocalPosition({1, 2, 3});

    RectTransform& r = RectTransform::ensure(parent);
    EXPECT_EQ(&RectTransform::ensure(parent), &r);  // made once
    expectNear(r.position(), {10, 20, 30});
    ASSERT_EQ(r.childCount(), 1);
    EXPECT_EQ(&r.getChild(0)->sceneObject(), &child);
    // World position is the kept parent position plus the child's local (1, 2, 3), so both must
    // survive the call.
    expectNear(child.transform().position(), {11, 22, 33});
}

}  // namespace
