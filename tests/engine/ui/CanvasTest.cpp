/*
 * Checks canvas layout, scaling, group inheritance, sorting and image fill geometry by building
 * small hierarchies and comparing the results with numbers worked out by hand. Layout that depends
 * on the screen size or on a scaler settles during a canvas update, so tests that change either
 * one run a frame before reading rects and corners. Group state, sorting order and an image's
 * drawn rect are read straight after the fields are set, with no frame in between. World corners
 * are in screen pixels, with index 0 at the bottom left and index 2 at the top right.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

using CanvasTest = UiTest;

TEST_F(CanvasTest, AnOverlayCanvasCoversTheScreenInPixels) {
    Canvas& canvas = makeCanvas("Canvas");
    RectTransform& root = *canvas.rectTransform();
    expectNear(root.rect().size(), {400, 800});
    expectNear(root.worldCorners()[0], {0, 0, 0});
    expectNear(root.worldCorners()[2], {400, 800, 0});

    // A panel pinned to the top-right corner, 10 pixels in.
    RectTransform& panel = makeRect("Panel", canvas.sceneObject(), {0, 0}, {100, 50});
    // Anchors and pivot all sit at top-right corners, so the anchored position is the offset
    // between the two corners: 400 - 10 = 390 and 800 - 10 = 790.
    panel.setAnchors({1, 1}, {1, 1});
    panel.setPivot({1, 1});
    panel.setAnchoredPosition({-10, -10});
    expectNear(panel.worldCorners()[2], {390, 790, 0});

    // The screen turns: the next canvas update lays everything out again.
    Screen::setResolution(800, 400);
    frames(1);
    expectNear(root.rect().size(), {800, 400});
    expectNear(panel.worldCorners()[2], {790, 390, 0});
}

// One row of the scaler table: the text names the row in a failure message, and the last field is
// the scale factor wanted for that screen.
struct ScalerCase {
    const char* what;
    ScaleMode mode;
    ScreenMatchMode match;
    float matchWidthOrHeight;
    Vector2 screen;
    float expected;
};

TEST_F(CanvasTest, ScalerFactorForEachMode) {
    // Against the 1080 x 1920 reference, a 540 x 1920 screen has a width ratio of 0.5 and a height
    // ratio of 1. Halfway between them is sqrt(0.5 * 1) = 0.7071, not the arithmetic mean of 0.75.
    // A 2160 x 960 screen has ratios 2 and 0.5, which tells Expand and Shrink apart.
    const ScalerCase cases[] = {
        {"constant pixel size",
         ScaleMode::ConstantPixelSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         {4000, 10},
         1.5f},
        {"match width",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         {540, 1920},
         0.5f},
        {"match height",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         1,
         {540, 1920},
         1.0f},
        {"halfway blends geometrically",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.5f,
         {540, 1920},
         0.70710678f},
        {"expand takes the smaller ratio",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::Expand,
         0,
         {2160, 960},
         0.5f},
        {"shrink takes the larger ratio",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::Shrink,
         0,
         {2160, 960},
         2.0f},
        {"a match past 1 counts as 1",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         3,
         {540, 960},
         0.5f},
    };
    SceneObject& o = scene().createObject("Canvas");
    o.addComponent<Canvas>();
    CanvasScaler& s = o.addComponent<CanvasScaler>();
    s.referenceResolution = {1080, 1920};
    // The constant pixel size row must return this value whatever the screen; the rows that scale
    // with the screen must not be affected by it.
    s.scaleFactor = 1.5f;
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(c.what);
        s.uiScaleMode = c.mode;
        s.screenMatchMode = c.match;
        s.matchWidthOrHeight = c.matchWidthOrHeight;
        // The factor is worked out from the size passed in, so the rows need neither a resolution
        // change nor a frame.
        EXPECT_NEAR(s.scaleFactorFor(c.screen), c.expected, 1e-5f);
    }
}

TEST_F(CanvasTest, AScaledCanvasKeepsItsReferenceLayoutOnScreen) {
    Screen::setResolution(540, 960);
    SceneObject& o = scene().createObject("Canvas");
    Canvas& canvas = o.addComponent<Canvas>();
    CanvasScaler& s = o.addComponent<CanvasScaler>();
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {1080, 1920};
    // Matching the height gives 960 / 1920 = 0.5. The root rect is the screen divided by that
    // factor: 540 / 0.5 = 1080 and 960 / 0.5 = 1920.
    s.matchWidthOrHeight = 1;
    frames(1);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
    expectNear(canvas.rectTransform()->rect().size(), {1080, 1920});

    // 200 x 100 canvas units in the top-right corner: 100 x 50 pixels on this screen.
    RectTransform& panel = makeRect("Panel", o, {0, 0}, {200, 100});
    panel.setAnchors({1, 1}, {1, 1});
    panel.setPivot({1, 1});
    expectNear(panel.worldCorners()[0], {440, 910, 0});
    expectNear(panel.worldCorners()[2], {540, 960, 0});

    // A disabled scaler leaves the canvas at scale 1.
    s.setEnabled(false);
    frames(1);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    expectNear(canvas.rectTransform()->rect().size(), {540, 960});
}

TEST_F(CanvasTest, CanvasGroupsCombineDownTheHierarchy) {
    Canvas& canvas = makeCanvas("Canvas");
    SceneObject& outer = makeRect("Outer", canvas.sceneObject(), {0, 0}, {100, 100}).sceneObject();
    SceneObject& inner = makeRect("Inner", outer, {0, 0}, {50, 50}).sceneObject();
    Image& image = makeImage("Image", inner, {0, 0}, {10, 10});
    CanvasGroup& og = outer.addComponent<CanvasGroup>();
    CanvasGroup& ig = inner.addComponent<CanvasGroup>();
    og.alpha = 0.5f;
    ig.alpha = 0.5f;
    image.color = Color(1, 0, 0, 0.8f);
    image.setTint(Color(1, 1, 1, 0.5f));
    // The image's own alpha 0.8, its tint 0.5 and both groups (0.5 * 0.5 = 0.25) multiply to 0.1.
    // Groups carry alpha alone, so red stays at 1.
    EXPECT_FLOAT_EQ(image.finalColor().a, 0.8f * 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(image.finalColor().r, 1.0f);

    og.interactable = false;
    og.blocksRaycasts = false;
    // The inner group still has both flags on, so a single refusal further up is enough.
    EXPECT_FALSE(CanvasGroup::interactableAt(image.sceneObject()));
    EXPECT_FALSE(CanvasGroup::blocksRaycastsAt(image.sceneObject()));

    // A group that ignores its parents cuts them off; a disabled group does not count.
    ig.ignoreParentGroups = true;
    // Just the inner 0.5 counts now, where both groups together gave 0.25.
    EXPECT_FLOAT_EQ(CanvasGroup::alphaOf(image.sceneObject()), 0.5f);
    EXPECT_TRUE(CanvasGroup::interactableAt(image.sceneObject()));
    EXPECT_TRUE(CanvasGroup::blocksRaycastsAt(image.sceneObject()));
    ig.setEnabled(false);
    // The same 0.5 now comes from the outer group. Disabling the inner group also drops its
    // cut-off, so the outer refusal reaches the image again.
    EXPECT_FLOAT_EQ(CanvasGroup::alphaOf(image.sceneObject()), 0.5f);
    EXPECT_FALSE(CanvasGroup::interactableAt(image.sceneObject()));
}

TEST_F(CanvasTest, OnlyRootCanvasesFollowTheScreen) {
    Canvas& root = makeCanvas("Root");
    RectTransform& holder = makeRect("Holder", root.sceneObject(), {10, 10}, {100, 100});
    Canvas& nested = holder.sceneObject().addComponent<Canvas>();
    // The frame gives the canvas update its chance to resize the nested canvas; the checks below
    // show that it leaves the holder's rect alone.
    frames(1);
    EXPECT_TRUE(root.isRootCanvas());
    EXPECT_FALSE(nested.isRootCanvas());
    EXPECT_EQ(nested.rootCanvas(), &root);
    // The nested canvas keeps its own layout inside the root.
    expectNear(holder.rect().size(), {100, 100});
    expectNear(holder.worldCorners()[0], {10, 10, 0});
    // It sorts with its root until it overrides the sorting.
    root.sortingOrder = 4;
    nested.sortingOrder = 9;
    // The nested canvas keeps its 9 but reports the root's 4 until the override is set.
    EXPECT_EQ(nested.effectiveSortingOrder(), 4);
    nested.overrideSorting = true;
    EXPECT_EQ(nested.effectiveSortingOrder(), 9);
}

TEST_F(CanvasTest, AnImageDrawsOnlyItsFilledPart) {
    struct Case {
        const char* what;
        ImageType type;
        FillMethod method;
        int origin;
        bool preserveAspect;
        Rect expected;  // in the image's space: its rect is (-100, -50) .. (100, 50)
    };
    // With a fill of 0.25, a horizontal fill keeps 200 * 0.25 = 50 units, so from the right it
    // starts at 100 - 50 = 50. A vertical fill from the top keeps 25 units, from y 25 to 50. A
    // square sprite is first fitted to 100 x 100 in the middle, and filling then keeps 25 of that
    // width.
    const Case cases[] = {
        {"simple", ImageType::Simple, FillMethod::Horizontal, 0, false, {-100, -50, 200, 100}},
        {"horizontal from the left",
         ImageType::Filled,
         FillMethod::Horizontal,
         0,
         false,
         {-100, -50, 50, 100}},
        {"horizontal from the right",
         ImageType::Filled,
         FillMethod::Horizontal,
         1,
         false,
         {50, -50, 50, 100}},
        {"vertical from the top", ImageType::Filled, FillMethod::Vertical, 1, false, {-100, 25, 200, 25}},
        {"radial: cut when drawn", ImageType::Filled, FillMethod::Radial360, 0, false, {-100, -50, 200, 100}},
        {"square sprite kept square",
         ImageType::Simple,
         FillMethod::Horizontal,
         0,
         true,
         {-50, -50, 100, 100}},
        {"kept square, then filled", ImageType::Filled, FillMethod::Horizontal, 0, true, {-50, -50, 25, 100}},
    };
    Canvas& canvas = makeCanvas("Canvas");
    Image& image = makeImage("Image", canvas.sceneObject(), {0, 0}, {200, 100});
    // A central pivot puts the origin in the middle of the rect, which the expected values rely
    // on.
    image.rectTransform()->setPivot({0.5f, 0.5f});
    image.setSprite(Sprite::create("textures/Square.png", 64, 64));
    image.setFillAmount(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one image, so each one sets all four fields and nothing carries over from
        // the row before.
        image.type = c.type;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.preserveAspect = c.preserveAspect;
        const Rect r = image.drawnRect();
        expectNear(r.position(), c.expected.position());
        expectNear(r.size(), c.expected.size());
    }
    // A fill amount above 1 is clamped. The preferred size comes from the 64 x 64 sprite, not from
    // the 200 x 100 rect.
    image.setFillAmount(3);
    EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
    expectNear(image.preferredSize(), {64, 64});
}

}  // namespace
