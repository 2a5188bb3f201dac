/*
 * Checks UIAspectRatioFitter, which shrinks one axis of an element until it has the aspect ratio
 * of its sprite, and reports the factor per axis as exchangeRate. The fit happens as the component
 * is added to an active object, so size, sprite and any button must be in place first. The tests
 * then read sizeDelta and the rate without running a frame.
 */
#include "framework/ui/UIAspectRatioFitter.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using Telvo::UI::UIAspectRatioFitter;

namespace {

class UIAspectRatioFitterTest : public testing_support::RuntimeTest {
protected:
    // An element of `size` showing a sprite of `spriteSize`; the fitter is added last (and fits).
    UIAspectRatioFitter& makeElement(Vector2 size, Vector2 spriteSize) {
        SceneObject& o = scene().createObject("Element");
        RectTransform& r = RectTransform::ensure(o);
        r.setSizeDelta(size);
        sprite = Sprite::create("icon", spriteSize.x, spriteSize.y);
        o.addComponent<Image>().setSprite(sprite);
        return o.addComponent<UIAspectRatioFitter>();
    }
    static Vector2 sizeOf(const UIAspectRatioFitter& f) {
        // The cast holds because makeElement has already given the object a RectTransform through
        // ensure.
        return static_cast<RectTransform&>(f.transform()).sizeDelta();
    }

    std::shared_ptr<Sprite> sprite;
};

TEST_F(UIAspectRatioFitterTest, ShrinksTheLongerAxisToTheSpritesAspect) {
    struct Case {
        const char* what;
        Vector2 size, spriteSize, fitted, rate;
    };
    // A 200 x 100 element with a square sprite loses width: 100 x 1 = 100, rate 100/200 = 0.5. A
    // 120 x 120 one with a 3:1 sprite loses height: 120/3 = 40, rate 1/3. In the last case the
    // ratios are 2 and 2.005, close enough that nothing is resized.
    const Case cases[] = {
        {"wider than the sprite", {200, 100}, {64, 64}, {100, 100}, {0.5f, 1.0f}},
        {"taller than the sprite", {100, 200}, {64, 64}, {100, 100}, {1.0f, 0.5f}},
        {"a wide sprite in a square", {120, 120}, {300, 100}, {120, 40}, {1.0f, 1.0f / 3.0f}},
        {"within 0.01 of the sprite", {200, 100}, {200.5f, 100}, {200, 100}, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIAspectRatioFitter& f = makeElement(c.size, c.spriteSize);
        EXPECT_NEAR(sizeOf(f).x, c.fitted.x, 1e-3f);
        EXPECT_NEAR(sizeOf(f).y, c.fitted.y, 1e-3f);
        EXPECT_NEAR(f.exchangeRate().x, c.rate.x, 1e-5f);
        EXPECT_NEAR(f.exchangeRate().y, c.rate.y, 1e-5f);

        // Enabled again it fits from the shrunk size: nothing more changes.
        f.setEnabled(false);
        f.setEnabled(true);
        EXPECT_NEAR(sizeOf(f).x, c.fitted.x, 1e-3f);
        EXPECT_NEAR(sizeOf(f).y, c.fitted.y, 1e-3f);
        // The rate still tells of the first shrink; the second fit, which changes nothing, does
        // not reset it to 1.
        EXPECT_NEAR(f.exchangeRate().x, c.rate.x, 1e-5f);
        destroyImmediate(&f.sceneObject());
    }
}

TEST_F(UIAspectRatioFitterTest, ShrinksOnlyTheSizeDeltaOfAStretchedElement) {
    // Stretched across a 300 x 100 parent with 100 extra in X: 400 x 100 against a square sprite.
    SceneObject& parent = scene().createObject("Parent");
    RectTransform::ensure(parent).setSizeDelta({300, 100});
    SceneObject& o = scene().createObject("Element");
    RectTransform& r = RectTransform::ensure(o);
    r.setParent(&parent.transform(), false);
    // With these anchors the element's size is the parent's size plus sizeDelta.
    r.setAnchors({0, 0}, {1, 1});
    r.setSizeDelta({100, 0});
    sprite = Sprite::create("icon", 10, 10);
    o.addComponent<Image>().setSprite(sprite);
    UIAspectRatioFitter& f = o.addComponent<UIAspectRatioFitter>();
    // The width must fall from 400 to 100. The parent supplies 300 of it, so sizeDelta takes the
    // whole loss: 100 - 300 = -200. The rate compares full widths, 100/400 = 0.25, not size
    // deltas.
    EXPECT_NEAR(r.sizeDelta().x, -200.0f, 1e-3f);
    EXPECT_NEAR(r.rect().width, 100.0f, 1e-3f);
    EXPECT_NEAR(f.exchangeRate().x, 0.25f, 1e-5f);
}

TEST_F(UIAspectRatioFitterTest, AButtonsTargetGraphicIsTheImageThatCounts) {
    SceneObject& o = scene().createObject("IconButton");
    RectTransform::ensure(o).setSizeDelta({200, 100});
    // This sprite has the element's own 2:1 ratio, so fitting to it would leave the rate at 1.
    // Only the square icon of the child explains the 0.5 below.
    auto ownSprite = Sprite::create("wide", 200, 100);
    o.addComponent<Image>().setSprite(ownSprite);
    SceneObject& child = scene().createObject("Icon");
    child.transform().setParent(&o.transform(), false);
    sprite = Sprite::create("square", 50, 50);
    Image& icon = child.addComponent<Image>();
    icon.setSprite(sprite);
    o.addComponent<Button>().targetGraphic.reset(&icon);

    UIAspectRatioFitter& f = o.addComponent<UIAspectRatioFitter>();
    EXPECT_NEAR(f.exchangeRate().x, 0.5f, 1e-5f);
    EXPECT_NEAR(RectTransform::ensure(o).sizeDelta().x, 100.0f, 1e-3f);
}

TEST_F(UIAspectRatioFitterTest, WithoutAnImageItWarnsAndLeavesTheElement) {
    LogCapture log;
    SceneObject& o = scene().createObject("Bare");
    RectTransform::ensure(o).setSizeDelta({200, 100});
    UIAspectRatioFitter& f = o.addComponent<UIAspectRatioFitter>();
    EXPECT_EQ(log.count("[UIAspectRatioFitter::Start] image is not active: Bare"), 1);
    EXPECT_EQ(RectTransform::ensure(o).sizeDelta(), Vector2(200, 100));
    // A rate of 1 on both axes stands for no shrinking, so callers can multiply by it even when no
    // image was found.
    EXPECT_EQ(f.exchangeRate(), Vector2(1, 1));
}

}  // namespace
