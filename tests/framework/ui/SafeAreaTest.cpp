/*
 * Checks how a SafeArea component turns the screen's safe rectangle, given in pixels, into panel
 * anchors given as fractions of the resolution. Tests that expect a fit set the global Screen
 * state, and where needed the static SafeArea::Sim, before makePanel activates the component, and
 * then compare anchors. A change made to Screen afterwards is picked up by running frames(). The
 * last test skips makePanel to show what happens on an object that has no RectTransform.
 */
#include "framework/ui/SafeArea.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using Telvo::SafeArea;

namespace {

class SafeAreaTest : public testing_support::RuntimeTest {
protected:
    // Sim is static and outlives the fixture, so a device left set here would carry over into the
    // next test.
    ~SafeAreaTest() override { SafeArea::Sim = SafeArea::SimDevice::None; }

    // Replaces the runtime by one in editor mode.
    void runInEditor() {
        // The old runtime is destroyed before the new one is built, because the assignment below
        // would otherwise have both alive at once. Panels made before this call must not be used
        // after it.
        rt.reset();
        RuntimeOptions o;
        o.dataDir = dataDir.path();
        o.editorMode = true;
        rt = std::make_unique<Runtime>(o);
        scene_ = &rt->createScene("Editor");
    }

    SafeArea& makePanel(bool conformX = true, bool conformY = true, bool logging = false) {
        SceneObject& o = scene().createObject("Panel");
        // The object stays inactive until the flags are set. On an active object the component
        // would start inside addComponent, as the last test relies on, and would fit with its
        // default flags.
        o.setActive(false);
        RectTransform::ensure(o);
        SafeArea& s = o.addComponent<SafeArea>();
        s.ConformX = conformX;
        s.ConformY = conformY;
        s.Logging = logging;
        o.setActive(true);
        return s;
    }
    static RectTransform& panelOf(SafeArea& s) { return *s.Panel; }

    static void expectAnchors(const RectTransform& r, Vector2 min, Vector2 max) {
        EXPECT_NEAR(r.anchorMin().x, min.x, 1e-5f);
        EXPECT_NEAR(r.anchorMin().y, min.y, 1e-5f);
        EXPECT_NEAR(r.anchorMax().x, max.x, 1e-5f);
        EXPECT_NEAR(r.anchorMax().y, max.y, 1e-5f);
    }
};

TEST_F(SafeAreaTest, AnchorsFollowTheDevicesSafeAreaOnTheAxesItConformsTo) {
    struct Case {
        const char* what;
        bool conformX, conformY;
        Vector2 min, max;
    };
    // With 400 x 800 pixels, x runs from 20/400 = 0.05 to (20+360)/400 = 0.95, and y from 40/800 =
    // 0.05 to (40+720)/800 = 0.95. An axis that is not conformed to spans 0 to 1.
    const Case cases[] = {
        {"both axes", true, true, {0.05f, 0.05f}, {0.95f, 0.95f}},
        {"horizontally only", true, false, {0.05f, 0.0f}, {0.95f, 1.0f}},
        {"vertically only", false, true, {0.0f, 0.05f}, {1.0f, 0.95f}},
    };
    Screen::setResolution(400, 800);
    Screen::setSafeArea(Rect(20, 40, 360, 720));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SafeArea& s = makePanel(c.conformX, c.conformY);
        expectAnchors(panelOf(s), c.min, c.max);
        EXPECT_EQ(s.LastSafeArea, Rect(20, 40, 360, 720));  // as taken, before the conforming
        destroyImmediate(&s.sceneObject());
    }
}

TEST_F(SafeAreaTest, RefitsOnlyWhenTheScreenOrTheSafeAreaChanges) {
    Screen::setResolution(400, 800);
    Screen::setSafeArea(Rect(0, 40, 400, 720));
    SafeArea& s = makePanel();
    RectTransform& panel = panelOf(s);
    expectAnchors(panel, {0, 0.05f}, {1, 0.95f});

    // Nothing changed: the anchors are left alone.
    panel.setAnchors({0.3f, 0.3f}, {0.6f, 0.6f});
    // No fit to the current safe area gives 0.3 and 0.6, so a refit during these frames would
    // show.
    frames(3);
    expectAnchors(panel, {0.3f, 0.3f}, {0.6f, 0.6f});

    // 80/800 = 0.1 and (80+640)/800 = 0.9.
    Screen::setSafeArea(Rect(0, 80, 400, 640));
    frames(1);
    expectAnchors(panel, {0, 0.1f}, {1, 0.9f});

    // The device turns: the whole landscape screen is safe.
    Screen::setSafeArea(std::nullopt);
    Screen::setResolution(800, 400);
    frames(1);
    expectAnchors(panel, {0, 0}, {1, 1});
    EXPECT_EQ(s.LastScreenSize, Vector2Int(800, 400));
    EXPECT_EQ(s.LastOrientation, ScreenOrientation::LandscapeLeft);
}

TEST_F(SafeAreaTest, SimulatedDevicesApplyInEditorRunsOnly) {
    struct Case {
        SafeArea::SimDevice device;
        Rect portrait, landscape;
    };
    const Case cases[] = {
        {SafeArea::SimDevice::iPhoneX,
         {0, 0.04187192f, 1, 0.9039409f},
         {0.05418719f, 0.056f, 0.8916256f, 0.944f}},
        {SafeArea::SimDevice::iPhoneXsMax,
         {0, 0.03794643f, 1, 0.9129464f},
         {0.04910714f, 0.05072464f, 0.9017857f, 0.9492754f}},
        {SafeArea::SimDevice::Pixel3XL_LSL, {0, 0, 1, 0.9422297f}, {0, 0, 0.9422297f, 1}},
        {SafeArea::SimDevice::Pixel3XL_LSR, {0, 0, 1, 0.9422297f}, {0.05777027f, 0, 0.9422297f, 1}},
    };
    // Device rectangles hold position and size as screen fractions, while anchors hold two
    // corners. For iPhoneX in portrait the upper y anchor is 0.04187192 + 0.9039409, about 0.9458.
    auto expectFraction = [](const RectTransform& r, const Rect& f) {
        expectAnchors(r, {f.x, f.y}, {f.x + f.width, f.y + f.height});
    };

    // Outside the editor the simulation is ignored.
    SafeArea::Sim = SafeArea::SimDevice::iPhoneX;
    Screen::setResolution(400, 800);
    expectAnchors(panelOf(makePanel()), {0, 0}, {1, 1});

    runInEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device));
        SafeArea::Sim = c.device;
        // Back to portrait for every device, since the previous pass ended in landscape.
        Screen::setResolution(400, 800);
        SafeArea& s = makePanel();
        expectFraction(panelOf(s), c.portrait);
        // Sim stays as it is; the new resolution alone makes the panel refit, now with the
        // landscape rectangle.
        Screen::setResolution(800, 400);
        frames(1);
        expectFraction(panelOf(s), c.landscape);
        destroyImmediate(&s.sceneObject());
    }

    SafeArea::Sim = SafeArea::SimDevice::None;
    Screen::setResolution(400, 800);
    expectAnchors(panelOf(makePanel()), {0, 0}, {1, 1});
}

TEST_F(SafeAreaTest, LogsEachApplicationWhenAsked) {
    LogCapture log;
    Screen::setResolution(400, 800);
    Screen::setSafeArea(Rect(20, 40, 360, 720));
    makePanel(true, false, true);
    // The logged rectangle is the one after conforming: with conformY off, y and height become 0
    // and 800 instead of 40 and 720.
    EXPECT_EQ(
        log.count("New safe area applied to Panel: x=20, y=0, w=360, h=800 on full extents w=400, h=800"), 1);
    frames(2);
    EXPECT_EQ(log.texts().size(), 1u);
}

TEST_F(SafeAreaTest, WithoutARectTransformTheObjectIsReportedAndDestroyed) {
    LogCapture log;
    SceneObject& o = scene().createObject("NotUI");
    // The Ref can be tested after the object is gone, where the plain reference would dangle.
    const Ref<SceneObject> object(o);
    o.addComponent<SafeArea>();
    EXPECT_EQ(log.count("Cannot apply safe area - no RectTransform found on NotUI"), 1);
    frames(1);
    EXPECT_FALSE(object);
}

}  // namespace
