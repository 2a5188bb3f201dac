/*
 * Checks the TelvoExtensions helpers that change a graphic's alpha, a transform's scale or one
 * world coordinate, and the one that makes a sprite from a texture name and size. The first test
 * reuses one widget throughout, so its steps build on each other.
 */
#include "framework/core/TelvoExtensions.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using Telvo::TelvoExtensions;

namespace {

using TelvoExtensionsUITest = testing_support::RuntimeTest;

TEST_F(TelvoExtensionsUITest, AlphaScaleAndOneCoordinate) {
    SceneObject& o = scene().createObject("Widget");
    RectTransform& r = RectTransform::ensure(o);
    Image& image = o.addComponent<Image>();
    image.color = Color(0.2f, 0.4f, 0.6f, 1.0f);
    TelvoExtensions::setAlpha(image, 0.25f);
    EXPECT_EQ(image.color, Color(0.2f, 0.4f, 0.6f, 0.25f));

    SceneObject& label = scene().createObject("Label");
    Text& text = label.addComponent<Text>();
    text.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    TelvoExtensions::setAlpha(text, 0.0f);
    EXPECT_EQ(text.color, Color(1.0f, 0.0f, 0.0f, 0.0f));

    TelvoExtensions::setScale(r, 1.5f);
    EXPECT_EQ(r.localScale(), Vector3(1.5f));

    // World coordinates, also under a moved parent.
    SceneObject& parent = scene().createObject("Parent");
    parent.transform().setPosition({100, 50, 0});
    // With false the local values are kept, so the parent's offset alone separates local from
    // world coordinates below.
    r.setParent(&parent.transform(), false);
    r.setLocalPosition({1, 2, 3});
    // The setters return the world coordinate held before the change: 100 + 1 = 101 here, then 50
    // + 2 = 52 and 0 + 3 = 3.
    EXPECT_FLOAT_EQ(TelvoExtensions::setX(r, 10), 101.0f);
    EXPECT_FLOAT_EQ(TelvoExtensions::setY(r, 20), 52.0f);
    EXPECT_FLOAT_EQ(TelvoExtensions::setZ(r, 30), 3.0f);
    // Read after all three calls, so a setter that disturbed another axis would show.
    EXPECT_NEAR(r.position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(r.position().y, 20.0f, 1e-4f);
    EXPECT_NEAR(r.position().z, 30.0f, 1e-4f);
}

TEST_F(TelvoExtensionsUITest, ATextureBecomesAWholeSpritePivotedAtItsLowerLeftCorner) {
    auto sprite = TelvoExtensions::convertToSprite("textures/Coin.png", 64, 32);
    EXPECT_EQ(sprite->texture, "textures/Coin.png");
    EXPECT_EQ(sprite->rect, Rect(0, 0, 64, 32));
    EXPECT_EQ(sprite->pivot, Vector2(0, 0));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 100.0f);
}

}  // namespace
