#include "engine/ui/Text.h"

#include "tests/engine/ui/UiTestSupport.h"

#include <memory>

using namespace engine;
using namespace ui_test;

namespace {

class TextTest : public UiTest {
protected:
    Text& makeText(const std::string& content, Vector2 size = {200, 50}) {
        Canvas& canvas = makeCanvas("Canvas");
        Text& t = makeRect("Text", canvas.sceneObject(), {0, 0}, size).sceneObject().addComponent<Text>();
        t.setText(content);
        return t;
    }
};

// DejaVu Sans advances in 1/2048 em: H 1540, e 1260, l 569, o 1253, space 651, W 2025, r 842, d 1300.
constexpr float kHello = 1540 + 1260 + 569 + 569 + 1253;
constexpr float kWorld = 2025 + 1253 + 842 + 569 + 1300;

TEST_F(TextTest, PreferredWidthComesFromTheFontMetrics) {
    Text& t = makeText("Hello");
    t.fontSize = 20;
    EXPECT_NEAR(t.preferredWidth(), kHello * 20 / 2048, 1e-3f);
    EXPECT_NEAR(t.preferredWidth(40), 2 * t.preferredWidth(), 1e-3f);
    // The widest line counts; the text's rectangle does not.
    t.setText("He\nHello World");
    EXPECT_NEAR(t.preferredWidth(), (kHello + 651 + kWorld) * 20 / 2048, 1e-3f);
    // UTF-8: é is one character as wide as e.
    t.setText("caf\xc3\xa9");
    const float accented = t.preferredWidth();
    t.setText("cafe");
    EXPECT_FLOAT_EQ(accented, t.preferredWidth());
    t.setText("");
    EXPECT_FLOAT_EQ(t.preferredWidth(), 0.0f);
}

TEST_F(TextTest, LoadedMetricsReplaceTheBuiltInTable) {
    Text& t = makeText("ab");
    t.fontSize = 10;
    auto mono = std::make_shared<FontMetrics>("Mono", 1000, 800, -200, 0, 600);
    t.setFontMetrics(mono);
    EXPECT_FLOAT_EQ(t.preferredWidth(), 12.0f);
    EXPECT_FLOAT_EQ(t.preferredHeight(), 10.0f);
    t.setFontMetrics(nullptr);
    EXPECT_EQ(t.fontMetrics().name(), "DejaVuSans");
}

TEST_F(TextTest, WrappingBreaksAtSpacesAndInsideOverlongWords) {
    Text& t = makeText("Hello World Hello", {kWorld * 20 / 2048 + 1, 200});
    t.fontSize = 20;
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"Hello", "World", "Hello"}));
    EXPECT_NEAR(t.preferredHeight(), 3 * 2384.0f / 2048 * 20, 1e-3f);
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(t.lines().size(), 1u);

    // A word wider than the line is broken between characters.
    t.horizontalOverflow = HorizontalWrapMode::Wrap;
    t.setText("HelloHello");
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"Hello", "Hello"}));
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
    struct Case {
        const char* what;
        Vector2 rect;
        HorizontalWrapMode wrap;
        int expected;
    };
    const Case cases[] = {
        // One line of height 2384/2048 em in 30: size 25.
        {"limited by the height", {200, 30}, HorizontalWrapMode::Wrap, 25},
        // The unwrapped line in 100: size 17.
        {"limited by the width", {100, 200}, HorizontalWrapMode::Overflow, 17},
        // Two lines; the longer word "World" must fit whole in 100: size 34.
        {"wrapping, limited by the longest word", {100, 200}, HorizontalWrapMode::Wrap, 34},
        {"never below the minimum", {5, 5}, HorizontalWrapMode::Wrap, 10},
        {"never above the maximum", {2000, 2000}, HorizontalWrapMode::Wrap, 40},
    };
    Text& t = makeText("Hello World");
    t.resizeTextForBestFit = true;
    t.resizeTextMinSize = 10;
    t.resizeTextMaxSize = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.rectTransform()->setSizeDelta(c.rect);
        t.horizontalOverflow = c.wrap;
        EXPECT_EQ(t.fontSizeUsed(), c.expected);
    }
    t.resizeTextForBestFit = false;
    t.fontSize = 13;
    EXPECT_EQ(t.fontSizeUsed(), 13);
}

}  // namespace
