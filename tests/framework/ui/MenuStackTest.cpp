// The presentation stack when a menu comes back on screen while it is leaving: pushed over
// itself, pushed over a sheet that covers it, popped back to while still sliding in.
#include "framework/ui/BaseUIManager.h"

#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/UIBaseMenuCanvas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

enum class StackMenuType { Home = 0, Shop = 1, Extra = 2, Sheet = 3 };

class StackUIManager : public Telvo::UI::BaseUIManager<StackMenuType> {
public:
    static void reflect(TypeBuilder<StackUIManager>& t) { reflectFields(t); }
};
ENGINE_TYPE(StackUIManager, engine::Component)

class StackMenu : public Telvo::UI::UIBaseMenuCanvas<StackMenuType> {
public:
    StackMenu() = default;
    explicit StackMenu(StackMenuType type) : UIBaseMenuCanvas(type) {}
    void menuWillAppear() override {}
    void menuDidAppear() override {}
    void menuWillDisappear() override {}
    void menuDidDisappear() override {}
    static void reflect(TypeBuilder<StackMenu>& t) { reflectFields(t); }
};
ENGINE_TYPE(StackMenu, engine::Component)

using Manager = Telvo::UI::BaseUIManager<StackMenuType>;

constexpr int kTransitionFrames = 21;  // 0.35 s at 60 frames per second

class MenuStackTest : public testing_support::RuntimeTest {
protected:
    MenuStackTest() {
        Screen::setResolution(400, 800);
        scene().createObject("UI").setTag("UIParentTag");
        manager = &scene().createObject("Managers").addComponent<StackUIManager>();
    }

    StackMenu& makeMenu(StackMenuType type, const std::string& name) {
        SceneObject& o = scene().createObject(name);
        o.addComponent<Canvas>().refresh();
        SceneObject& panelObject = scene().createObject(name + " Panel");
        RectTransform& panel = RectTransform::ensure(panelObject);
        panel.setParent(&o.transform(), false);
        panel.setAnchors({0, 0}, {1, 1});
        panel.setSizeDelta({0, 0});
        panelObject.addComponent<CanvasGroup>();
        return o.addComponent<StackMenu>(type);
    }

    std::vector<StackMenuType> stackTypes() const {
        std::vector<StackMenuType> out;
        for (const auto& p : manager->activeMenuStack()) out.push_back(p.canvas->type());
        return out;
    }
    static bool active(const StackMenu& m) { return m.sceneObject().activeSelf(); }
    void popBackToAPanel(int framesBeforeSecondPush, int framesBeforePop);

    StackUIManager* manager = nullptr;
};

TEST_F(MenuStackTest, AMenuPushedOverItselfStaysOnScreen) {
    StackMenu& home = makeMenu(StackMenuType::Home, "Home");
    manager->initalize();
    manager->push(StackMenuType::Home);
    frames(kTransitionFrames + 1);
    EXPECT_TRUE(active(home));
    EXPECT_EQ(stackTypes(), (std::vector<StackMenuType>{StackMenuType::Home, StackMenuType::Home}));

    manager->pop();
    frames(kTransitionFrames + 1);
    EXPECT_TRUE(active(home));
    EXPECT_EQ(stackTypes(), std::vector<StackMenuType>{StackMenuType::Home});
}

// Stack Home, Shop, Extra; Shop's panel came in from the right and is at rest or still on its
// way. Popping Extra must move Shop's panel only towards its place: no jump, never past it.
void MenuStackTest::popBackToAPanel(int framesBeforeSecondPush, int framesBeforePop) {
    makeMenu(StackMenuType::Home, "Home");
    StackMenu& shop = makeMenu(StackMenuType::Shop, "Shop");
    makeMenu(StackMenuType::Extra, "Extra");
    manager->initalize();
    manager->push(StackMenuType::Shop);
    frames(framesBeforeSecondPush);
    manager->push(StackMenuType::Extra);
    frames(framesBeforePop);

    RectTransform& panel = *shop.menu();
    float last = panel.localPosition().x;
    ASSERT_GE(last, 0.0f);
    manager->pop();
    EXPECT_FLOAT_EQ(panel.localPosition().x, last) << "the revealed panel jumped";
    for (int i = 0; i < kTransitionFrames + 1; ++i) {
        frames(1);
        const float x = panel.localPosition().x;
        EXPECT_GE(x, -1e-3f) << "frame " << i;
        EXPECT_LE(x, last + 1e-3f) << "frame " << i;
        last = x;
    }
    EXPECT_NEAR(panel.localPosition().x, 0.0f, 1e-3f);
    EXPECT_TRUE(active(shop));
}

TEST_F(MenuStackTest, PopLeavesARevealedPanelAtRestInPlace) {
    popBackToAPanel(kTransitionFrames + 1, kTransitionFrames + 1);
}

TEST_F(MenuStackTest, PopSlidesAPanelStillComingInBackFromTheRight) { popBackToAPanel(5, 0); }

TEST_F(MenuStackTest, AMenuUnderASheetStaysOnScreenThroughAPushAndPopAndIsShownAfterDismiss) {
    StackMenu& home = makeMenu(StackMenuType::Home, "Home");
    StackMenu& sheet = makeMenu(StackMenuType::Sheet, "Sheet");
    manager->initalize();
    manager->present(StackMenuType::Sheet);
    frames(kTransitionFrames + 1);

    // The same menu pushed over the sheet and popped again: the sheet is back on top, and the
    // menu below it is still what the sheet leaves visible.
    manager->push(StackMenuType::Home);
    frames(kTransitionFrames + 1);
    EXPECT_FALSE(active(sheet));
    manager->pop();
    EXPECT_TRUE(active(sheet));
    frames(kTransitionFrames + 1);
    EXPECT_TRUE(active(sheet));
    EXPECT_TRUE(active(home)) << "a presented sheet leaves the menu below it on screen";
    ASSERT_EQ(manager->currentPresentation()->presentationType, Manager::PresentationType::Presented);

    manager->pop();  // the sheet is on top: pop dismisses it
    frames(kTransitionFrames + 1);
    EXPECT_EQ(stackTypes(), std::vector<StackMenuType>{StackMenuType::Home});
    EXPECT_TRUE(active(home));
    EXPECT_FALSE(active(sheet));
    EXPECT_NEAR(sheet.menu()->anchoredPosition().y, 800.0f, 1e-3f);

    // Dismissing brings the menu underneath back even when it was hidden behind the sheet.
    manager->present(StackMenuType::Sheet, 0.0f);
    manager->hide(StackMenuType::Home);
    manager->dismiss(0.0f);
    EXPECT_TRUE(active(home));
    EXPECT_FALSE(active(sheet));
}

}  // namespace
