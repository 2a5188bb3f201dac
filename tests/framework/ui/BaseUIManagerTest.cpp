/*
 * Drives a menu manager through its calls and a stepped frame clock, checking after each step
 * which callbacks came, which menu objects are active, and what the presentation stack holds.
 * Menus append their callbacks to one global list that take() empties, so an expectation covers
 * what happened since the previous take(). The fixture sets up a tagged container and a manager;
 * menus made afterwards register themselves, and initalize() puts the first one on the stack
 * before a test pushes, presents or pops. Most timing checks stop one frame short of the end of a
 * transition and then step once more, which pins the exact frame on which it completes.
 */
#include "framework/ui/BaseUIManager.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/UIBaseMenuCanvas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The numbers matter: the scene text in the last test stores a menu's type as an integer, so 1
// there has to mean Shop and 0 Home. Unused gets registered in one test but is not pushed, which
// gives pop a known type that no presentation carries.
enum class TestMenu { Home = 0, Shop = 1, Sheet = 2, Extra = 3, Unused = 4 };

// makeMenu names its objects with these strings. The final return is reached by a value outside
// the enumerators, such as one cast from an integer.
const char* toString(TestMenu m) {
    switch (m) {
        case TestMenu::Home:
            return "Home";
        case TestMenu::Shop:
            return "Shop";
        case TestMenu::Sheet:
            return "Sheet";
        case TestMenu::Extra:
            return "Extra";
        case TestMenu::Unused:
            return "Unused";
    }
    return "?";
}

// Every callback of every menu, as "<type> <callback>", in the order they came.
std::vector<std::string> g_calls;

class TestUIManager : public Telvo::UI::BaseUIManager<TestMenu> {
public:
    static void reflect(TypeBuilder<TestUIManager>& t) { reflectFields(t); }
};
// The authored scene text names its manager component by this type name, so renaming the class
// means changing that text too.
ENGINE_TYPE(TestUIManager, engine::Component)

class RecordingMenu : public Telvo::UI::UIBaseMenuCanvas<TestMenu> {
public:
    // Authored menus do not go through the typed constructor; their type arrives through the
    // "_type" field of the scene text.
    RecordingMenu() = default;
    explicit RecordingMenu(TestMenu type) : UIBaseMenuCanvas(type) {}

    void menuWillAppear() override { add("willAppear"); }
    void menuDidAppear() override { add("didAppear"); }
    void menuWillDisappear() override { add("willDisappear"); }
    void menuDidDisappear() override { add("didDisappear"); }

    static void reflect(TypeBuilder<RecordingMenu>& t) { reflectFields(t); }

private:
    // Joins type and callback with a space, for example "Shop willAppear", the form the Calls
    // expectations compare against. The type is read when the callback arrives, not when the menu
    // is built.
    void add(const char* what) { g_calls.push_back(Telvo::UI::menuTypeName(type()) + " " + what); }
};
ENGINE_TYPE(RecordingMenu, engine::Component)

using Manager = Telvo::UI::BaseUIManager<TestMenu>;
using Transition = Manager::TransitionType;
using Presentation = Manager::PresentationType;

using Calls = std::vector<std::string>;

// 0.35 s at 60 frames per second.
constexpr int kTransitionFrames = 21;

// Builds the container and the manager without any menu, so each test decides which menus exist
// and in what order they register.
class BaseUIManagerTest : public testing_support::RuntimeTest {
protected:
    BaseUIManagerTest() {
        // The list is global and outlives the fixture, so entries left by the previous test have
        // to go first.
        g_calls.clear();
        // These sizes reappear in the expectations: a slide starts 400 to the right, a sheet 800
        // up.
        Screen::setResolution(400, 800);
        container = &scene().createObject("UI");
        container->setTag("UIParentTag");
        manager = &scene().createObject("Managers").addComponent<TestUIManager>();
    }

    // A menu canvas with a full-screen panel (with a canvas group) as its first child.
    RecordingMenu& makeMenu(TestMenu type) {
        SceneObject& o = scene().createObject(toString(type));
        o.addComponent<Canvas>().refresh();
        SceneObject& panelObject = scene().createObject(std::string(toString(type)) + " Panel");
        RectTransform& panel = RectTransform::ensure(panelObject);
        panel.setParent(&o.transform(), false);
        // Anchors at opposite corners with a zero size delta stretch the panel over its parent, so
        // it takes its size from the canvas.
        panel.setAnchors({0, 0}, {1, 1});
        panel.setSizeDelta({0, 0});
        panelObject.addComponent<CanvasGroup>();
        // Added last because the menu registers while it is being added: by then the canvas that
        // receives a sorting order and the panel that transitions move are both in place.
        return o.addComponent<RecordingMenu>(type);
    }

    // The callbacks since the last call.
    Calls take() {
        // The swap hands over the entries and leaves the global list empty in one step.
        Calls out;
        out.swap(g_calls);
        return out;
    }

    // Types from the bottom of the stack to the top: Home with Shop pushed over it gives {Home,
    // Shop}.
    std::vector<TestMenu> stackTypes() const {
        std::vector<TestMenu> out;
        for (const auto& p : manager->activeMenuStack()) out.push_back(p.canvas->type());
        return out;
    }
    // Dereferences the current presentation unchecked, so call it while the stack holds something.
    TestMenu currentType() const { return manager->currentPresentation()->canvas->type(); }

    static bool active(const RecordingMenu& m) { return m.sceneObject().activeSelf(); }
    // Reads the group on the panel, not on the menu object; a menu made without makeMenu may have
    // neither, and both are dereferenced unchecked.
    static float alpha(const RecordingMenu& m) {
        return m.menu()->sceneObject().getComponent<CanvasGroup>()->alpha;
    }

    SceneObject* container = nullptr;
    TestUIManager* manager = nullptr;
};

TEST_F(BaseUIManagerTest, MenusRegisterUnderTheContainerInDrawingOrderAndStartInactive) {
    // Moved off the origin so that world and local positions differ, which the placement checks at
    // the end rely on.
    container->transform().setPosition({10, 20, 0});
    RecordingMenu& home = makeMenu(TestMenu::Home);
    RecordingMenu& shop = makeMenu(TestMenu::Shop);

    EXPECT_EQ(manager->uiContainer(), &container->transform());
    EXPECT_EQ(home.transform().parent(), &container->transform());
    EXPECT_EQ(shop.transform().parent(), &container->transform());
    EXPECT_EQ(home.getComponent<Canvas>()->sortingOrder, 0);
    EXPECT_EQ(shop.getComponent<Canvas>()->sortingOrder, 1);
    // The container may be a canvas itself: the menus' orders must count anyway.
    EXPECT_TRUE(shop.getComponent<Canvas>()->overrideSorting);
    EXPECT_FALSE(active(home));
    EXPECT_FALSE(active(shop));
    // Registering puts menus away without telling them anything.
    EXPECT_TRUE(take().empty());

    // A later menu of the same type replaces the earlier one in the map, not in the list.
    RecordingMenu& shop2 = makeMenu(TestMenu::Shop);
    EXPECT_EQ(manager->menuOf(TestMenu::Shop), &shop2);
    // Three menus, two types: the replaced Shop still counts here, which is why the new one gets
    // order 2 and not 1.
    EXPECT_EQ(manager->uiList().size(), 3u);
    EXPECT_EQ(shop2.getComponent<Canvas>()->sortingOrder, 2);

    // A menu object keeps its world placement; one without a canvas gets no drawing order.
    LogCapture log;
    SceneObject& plain = scene().createObject("Plain");
    plain.transform().setPosition({5, 5, 0});
    RecordingMenu& extra = plain.addComponent<RecordingMenu>(TestMenu::Extra);
    EXPECT_EQ(extra.transform().parent(), &container->transform());
    EXPECT_FLOAT_EQ(extra.transform().position().x, 5.0f);
    // The container sits at x = 10, so keeping world x = 5 requires a local x of 5 - 10 = -5.
    EXPECT_FLOAT_EQ(extra.transform().localPosition().x, -5.0f);
    EXPECT_EQ(
        log.count("[UIManager::addUICanvas] 'Plain' has no Canvas component; its drawing order is not set."),
        1);
}

// The first menu has no transition to wait for, yet its two callbacks are split: one inside the
// call, one on the next update.
TEST_F(BaseUIManagerTest, InitalizeAnnouncesTheFirstMenuAtOnceAndOneUpdateLater) {
    RecordingMenu& home = makeMenu(TestMenu::Home);
    RecordingMenu& shop = makeMenu(TestMenu::Shop);

    manager->initalize();
    EXPECT_EQ(take(), (Calls{"Home willAppear"}));
    EXPECT_TRUE(active(home));
    EXPECT_FALSE(active(shop));
    EXPECT_EQ(stackTypes(), std::vector<TestMenu>{TestMenu::Home});
    EXPECT_EQ(manager->currentPresentation()->presentationType, Presentation::Pushed);

    frames(1);
    EXPECT_EQ(take(), (Calls{"Home didAppear"}));
    // Further frames must not repeat didAppear.
    frames(5);
    EXPECT_TRUE(take().empty());
}

TEST_F(BaseUIManagerTest, SlidePushThenPopTellTheMenusAtTheCallAndWhenTheMotionEnds) {
    RecordingMenu& home = makeMenu(TestMenu::Home);
    RecordingMenu& shop = makeMenu(TestMenu::Shop);
    manager->initalize();
    // Lets the first menu's delayed didAppear arrive, so that the take() after it removes it and
    // later lists hold the push alone.
    frames(1);
    take();

    manager->push(TestMenu::Shop);
    EXPECT_EQ(take(), (Calls{"Shop willAppear", "Home willDisappear"}));
    EXPECT_TRUE(active(shop));
    EXPECT_EQ(currentType(), TestMenu::Shop);  // the stack changes at the call
    EXPECT_EQ(shop.getComponent<Canvas>()->sortingOrder, 1);
    RectTransform& panel = *shop.menu();
    EXPECT_FLOAT_EQ(panel.localPosition().x, 400.0f);  // one panel width to the right

    frames(1);
    // One of 21 frames has passed, so the easing is sampled at 1/21, and what remains of the 400
    // offset is the expected position.
    const float progress = Ease::evaluate(Ease::OutExpo, 1.0f / kTransitionFrames);
    EXPECT_NEAR(panel.localPosition().x, 400.0f * (1.0f - progress), 0.5f);
    // With the frame above this makes 1 + 19 = 20 of 21 frames: the panel is still short of its
    // place, Home is still active and no menu has been told of the end.
    frames(kTransitionFrames - 2);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(active(home));
    EXPECT_GT(panel.localPosition().x, 0.0f);

    frames(1);
    EXPECT_EQ(take(), (Calls{"Shop didAppear", "Home didDisappear"}));
    EXPECT_FALSE(active(home));
    EXPECT_NEAR(panel.localPosition().x, 0.0f, 1e-3f);

    int completed = 0;
    // The callback counts its calls, so a completion that came early or twice would show up as
    // well as a missing one.
    manager->pop(Manager::kDefaultTransitionTime, Transition::Slide, [&] { ++completed; });
    EXPECT_EQ(take(), (Calls{"Home willAppear", "Shop willDisappear"}));
    EXPECT_TRUE(active(home));
    EXPECT_EQ(stackTypes(), std::vector<TestMenu>{TestMenu::Home});

    // Again 20 of 21 frames. The menu being left stays active while its panel slides out, although
    // it went off the stack at the call.
    frames(kTransitionFrames - 1);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(active(shop));
    EXPECT_EQ(completed, 0);

    frames(1);
    EXPECT_EQ(take(), (Calls{"Home didAppear", "Shop didDisappear"}));
    EXPECT_FALSE(active(shop));
    EXPECT_TRUE(active(home));
    EXPECT_EQ(completed, 1);
}

TEST_F(BaseUIManagerTest, FadePushCrossFadesTheTwoPanelsOverTheSameTime) {
    RecordingMenu& home = makeMenu(TestMenu::Home);
    RecordingMenu& shop = makeMenu(TestMenu::Shop);
    manager->initalize();
    frames(1);
    take();

    manager->push(TestMenu::Shop, 0.5f, Transition::FadeIn);
    EXPECT_EQ(take(), (Calls{"Shop willAppear", "Home willDisappear"}));
    // Both starting values are set within the call, before any frame runs, so the new menu does
    // not flash up opaque.
    EXPECT_FLOAT_EQ(alpha(shop), 0.0f);
    EXPECT_FLOAT_EQ(alpha(home), 1.0f);
    EXPECT_FLOAT_EQ(shop.menu()->localPosition().x, 0.0f);  // fades do not move the panel

    // 0.5 s at 60 frames per second is 30 frames; these 29 lie strictly between the two end
    // states.
    for (int i = 0; i < 29; ++i) {
        frames(1);
        EXPECT_GT(alpha(shop), 0.0f);
        EXPECT_LT(alpha(shop), 1.0f);
        // Both panels follow the same curve in opposite directions, so when one stands at 0.3 the
        // other stands at 0.7.
        EXPECT_NEAR(alpha(shop) + alpha(home), 1.0f, 1e-5f) << "frame " << i;
    }
    EXPECT_TRUE(take().empty());

    frames(1);
    EXPECT_FLOAT_EQ(alpha(shop), 1.0f);
    EXPECT_FLOAT_EQ(alpha(home), 0.0f);
    EXPECT_EQ(take(), (Calls{"Shop didAppear", "Home didDisappear"}));
    EXPECT_FALSE(active(home));
}

TEST_F(BaseUIManagerTest, PopToATypeLeavesTheStackAtThatMenu) {
    RecordingMenu& home = makeMenu(TestMenu::Home);
    makeMenu(TestMenu::Shop);
    RecordingMenu& extra = makeMenu(TestMenu::Extra);
    manager->initalize();
    manager->push(TestMenu::Shop);
    manager->push(TestMenu::Extra);
    // Both pushes started on the same frame, so one transition's length finishes them together and
    // take() can drop their callbacks.
    frames(kTransitionFrames);
    take();

    int completed = 0;
    manager->pop(TestMenu::Shop, Manager::kDefaultTransitionTime, Transition::Slide, [&] { ++completed; });
    EXPECT_EQ(stackTypes(), (std::vector<TestMenu>{TestMenu::Home, TestMenu::Shop}));
    EXPECT_EQ(currentType(), TestMenu::Shop);
    // The popped menu is told at once, and again by the transition.
    EXPECT_EQ(take(),
              (Calls{"Extra willDisappear", "Extra didDisappear", "Shop willAppear", "Extra willDisappear"}));
    // The early didDisappear does not deactivate Extra; it has to stay visible for the slide that
    // follows.
    EXPECT_TRUE(active(extra));

    frames(kTransitionFrames);
    EXPECT_EQ(take(), (Calls{"Shop didAppear", "Extra didDisappear"}));
    EXPECT_FALSE(active(extra));
    // Home was covered by Shop and stays that way, because the pop ended at Shop.
    EXPECT_FALSE(active(home));
    EXPECT_EQ(completed, 1);
}

// Runs one table of targets against the same starting stack of Home, Shop, Extra and compares the
// resulting stack, the callbacks and the completion.
TEST_F(BaseUIManagerTest, PopToATypeStackOutcomes) {
    struct Case {
        const char* what;
        TestMenu target;
        std::vector<TestMenu> stack;
        // Whether the pop is expected to tell any menu anything. It also decides when completion
        // is due and whether Extra ends up active.
        bool callbacks;
    };
    const Case cases[] = {
        {"a type below", TestMenu::Home, {TestMenu::Home}, true},
        {"a type on no presentation returns to the bottom", TestMenu::Unused, {TestMenu::Home}, true},
        {"the current type changes nothing",
         TestMenu::Extra,
         {TestMenu::Home, TestMenu::Shop, TestMenu::Extra},
         false},
    };
    makeMenu(TestMenu::Home);
    makeMenu(TestMenu::Shop);
    RecordingMenu& extra = makeMenu(TestMenu::Extra);
    // Registered so that the second case asks for a menu the manager knows but has not stacked.
    makeMenu(TestMenu::Unused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->initalize();
        // The cases share one manager, so each first returns to Home, whatever the previous case
        // left, and then builds the full stack without transition time.
        manager->pop(TestMenu::Home, 0.0f);
        manager->push(TestMenu::Shop, 0.0f);
        manager->push(TestMenu::Extra, 0.0f);
        // Lets callbacks that are due on a later update arrive, so that take() removes them and
        // the check after the pop sees the pop's own.
        frames(2);
        take();

        int completed = 0;
        manager->pop(c.target, Manager::kDefaultTransitionTime, Transition::Slide, [&] { ++completed; });
        EXPECT_EQ(stackTypes(), c.stack);
        EXPECT_EQ(take().empty(), !c.callbacks);
        // With nothing to move, completion comes inside the call instead of after the transition.
        if (!c.callbacks) {
            EXPECT_EQ(completed, 1);
        }
        frames(kTransitionFrames);
        // Still 1 after a full transition: the immediate completion is not repeated, and the
        // delayed one has arrived by now.
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(active(extra), !c.callbacks);
        take();
    }
}

// Presenting differs from pushing in two ways checked here: the menu underneath stays active, and
// no menu gets a callback.
TEST_F(BaseUIManagerTest, PresentDropsASheetThatPopDismisses) {
    RecordingMenu& home = makeMenu(TestMenu::Home);
    RecordingMenu& sheet = makeMenu(TestMenu::Sheet);
    manager->initalize();
    frames(1);
    take();

    manager->present(TestMenu::Sheet);
    RectTransform& panel = *sheet.menu();
    EXPECT_TRUE(active(sheet));
    EXPECT_TRUE(active(home));
    EXPECT_FLOAT_EQ(panel.anchoredPosition().y, 800.0f);  // just above the screen
    EXPECT_EQ(currentType(), TestMenu::Sheet);
    EXPECT_EQ(manager->currentPresentation()->presentationType, Presentation::Presented);
    EXPECT_EQ(sheet.getComponent<Canvas>()->sortingOrder, 1);

    // The overshoot happens partway and is gone by the last frame, so the smallest y has to be
    // collected frame by frame.
    float lowest = 800.0f;
    for (int i = 0; i < kTransitionFrames; ++i) {
        frames(1);
        lowest = std::min(lowest, panel.localPosition().y);
    }
    EXPECT_LT(lowest, -1.0f);  // overshoots its place on the way (OutBack)
    EXPECT_NEAR(panel.localPosition().y, 0.0f, 1e-3f);

    int completed = 0;
    // Plain pop on a presented menu lifts the sheet back up, even though the call asks for a
    // slide.
    manager->pop(Manager::kDefaultTransitionTime, Transition::Slide, [&] { ++completed; });
    EXPECT_EQ(currentType(), TestMenu::Home);
    frames(3);
    EXPECT_LT(panel.localPosition().y, 0.0f);  // backs down first (InBack)
    // 3 + 17 = 20 of 21 frames: the sheet is still active and completion is still due.
    frames(kTransitionFrames - 4);
    EXPECT_TRUE(active(sheet));
    EXPECT_EQ(completed, 0);
    frames(1);
    EXPECT_FALSE(active(sheet));
    EXPECT_NEAR(panel.localPosition().y, 800.0f, 1e-3f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(active(home));
    EXPECT_TRUE(take().empty());  // neither present nor dismiss tells any menu
}

// With zero time the whole dismissal happens inside the call, so no frame is stepped between it
// and the checks.
TEST_F(BaseUIManagerTest, DismissWithoutTimeHidesTheSheetAtOnce) {
    makeMenu(TestMenu::Home);
    RecordingMenu& sheet = makeMenu(TestMenu::Sheet);
    manager->initalize();
    manager->present(TestMenu::Sheet, 0.0f);
    frames(2);
    EXPECT_NEAR(sheet.menu()->localPosition().y, 0.0f, 1e-3f);

    int completed = 0;
    manager->dismiss(0.0f, [&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(active(sheet));
    // The panel goes back above the screen, not just inactive in place.
    EXPECT_FLOAT_EQ(sheet.menu()->anchoredPosition().y, 800.0f);
    EXPECT_EQ(currentType(), TestMenu::Home);
}

TEST_F(BaseUIManagerTest, ShowAndHideWorkOutsideTheStack) {
    makeMenu(TestMenu::Home);
    RecordingMenu& shop = makeMenu(TestMenu::Shop);
    manager->initalize();
    frames(1);
    take();

    // show activates at once but leaves the stack alone, and its second callback follows one
    // update later.
    manager->show(TestMenu::Shop);
    EXPECT_TRUE(active(shop));
    EXPECT_EQ(take(), (Calls{"Shop willAppear"}));
    frames(1);
    EXPECT_EQ(take(), (Calls{"Shop didAppear"}));
    EXPECT_EQ(stackTypes(), std::vector<TestMenu>{TestMenu::Home});

    manager->hide(TestMenu::Shop);
    EXPECT_FALSE(active(shop));
    EXPECT_EQ(take(), (Calls{"Shop willDisappear"}));
    // The second callback still arrives although the object is already inactive.
    frames(1);
    EXPECT_EQ(take(), (Calls{"Shop didDisappear"}));

    // A menu registered as active is shown.
    RecordingMenu& extra = makeMenu(TestMenu::Extra);
    take();
    // Registers a menu that makeMenu already registered; passing true activates it and announces
    // it.
    manager->addUICanvas(&extra, true);
    EXPECT_TRUE(active(extra));
    EXPECT_EQ(take(), (Calls{"Extra willAppear"}));

    // A registered menu that no longer exists is ignored.
    destroyImmediate(&extra.sceneObject());
    // The type stays registered after its object is destroyed, so unlike an unregistered type it
    // raises no error, and no callback follows.
    manager->show(TestMenu::Extra);
    manager->hide(TestMenu::Extra);
    frames(1);
    EXPECT_EQ(take(), (Calls{}));
}

// The order matters: the first check needs a manager without menus, the later ones a single Home
// on the stack.
TEST_F(BaseUIManagerTest, MisuseRaisesErrorsWithTheirTexts) {
    // A canvas under the container that carries no menu.
    SceneObject& broken = scene().createObject("Broken");
    broken.transform().setParent(&container->transform());
    broken.addComponent<Canvas>();
    // With no menu registered, initalize reports the canvas it finds under the container. Once
    // Home exists, the same call succeeds although 'Broken' is still there.
    try {
        manager->initalize();
        ADD_FAILURE() << "initalize without menus";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "[UIManager::Start] Canvas 'Broken' does NOT HAVE UIBaseMenuCanvas component! Add "
                     "UIBaseMenuCanvas component to the Canvas.");
    }

    makeMenu(TestMenu::Home);
    manager->initalize();
    // ADD_FAILURE is reached when the call returns normally. The whole message is compared, so
    // changing a text in the manager means changing it here.
    try {
        manager->show(TestMenu::Shop);
        ADD_FAILURE() << "show of an unregistered type";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[UIManager::show] Type: 'Shop' could no be found in dictionary!");
    }
    try {
        manager->hide(TestMenu::Shop);
        ADD_FAILURE() << "hide of an unregistered type";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[UIManager::hide] Type: 'Shop' could no be found in dictionary!");
    }
    EXPECT_THROW(manager->push(TestMenu::Shop), std::out_of_range);
    EXPECT_THROW(manager->present(TestMenu::Shop), std::out_of_range);
    // Home is alone on the stack, and neither call may take the last presentation away.
    EXPECT_THROW(manager->pop(), std::logic_error);
    EXPECT_THROW(manager->dismiss(0.0f), std::logic_error);
    // The failed calls above must leave the stack as it was.
    EXPECT_EQ(stackTypes(), std::vector<TestMenu>{TestMenu::Home});
}

TEST_F(BaseUIManagerTest, AuthoredMenusRegisterWhenTheirSceneLoads) {
    // The menus come before the manager in the file, so they are created first.
    const std::string text = R"({"objects": [
      {"id": 1, "name": "UI", "tag": "UIParentTag"},
      {"id": 2, "name": "ShopCanvas", "parent": 1, "transform": {"type": "RectTransform"},
       "components": [{"type": "Canvas", "id": 3},
                      {"type": "RecordingMenu", "id": 4, "fields": {"_type": 1}}]},
      {"id": 5, "name": "HomeCanvas", "transform": {"type": "RectTransform"},
       "components": [{"type": "Canvas", "id": 6},
                      {"type": "RecordingMenu", "id": 7, "fields": {"_type": 0}}]},
      {"id": 8, "name": "Managers", "components": [{"type": "TestUIManager", "id": 9}]}
    ]})";
    Scenes::loadFromText(text, "scenes/Menus.json");
    // One update gives the menus created ahead of their manager the chance to be registered with
    // it.
    frames(1);

    // The loaded manager has to be fetched here: the fixture's member refers to the one built in
    // the constructor.
    Manager* loaded = Manager::instance();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->uiList().size(), 2u);
    EXPECT_EQ(loaded->uiList()[0]->sceneObject().name(), "ShopCanvas");
    EXPECT_EQ(loaded->menuOf(TestMenu::Home)->sceneObject().name(), "HomeCanvas");
    // HomeCanvas has no parent in the text, so finding it under "UI" shows that registration moved
    // it there.
    EXPECT_EQ(loaded->menuOf(TestMenu::Home)->transform().parent()->sceneObject().name(), "UI");
    EXPECT_EQ(getField(*loaded->menuOf(TestMenu::Shop), "_type").asInt(), 1);
    ASSERT_NE(loaded->uiContainer(), nullptr);
    EXPECT_EQ(loaded->uiContainer()->sceneObject().name(), "UI");

    loaded->initalize();
    // Registration order decides, not the enum value: Home is 0, but ShopCanvas comes first in the
    // file.
    EXPECT_EQ(take(), (Calls{"Shop willAppear"}));  // the first to register starts
}

}  // namespace
