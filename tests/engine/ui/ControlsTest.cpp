/*
 * Drives buttons, toggles, sliders and dropdowns with injected pointer events and direct calls,
 * then checks their values, their listeners and what they show. Except for the last test, which
 * loads its objects from scene text, each test builds its controls through makeControl, which puts
 * them on one canvas per test. Counter stands at the receiving end of calls that are stored by
 * method name, so a changed count shows that a call went all the way from the control to a
 * component.
 */
#include "engine/ui/Button.h"

#include "engine/assets/Scenes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/MethodRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <stdexcept>
#include <typeindex>

using namespace engine;
using namespace ui_test;

namespace ui_test {

// Methods for authored listeners to call.
class Counter : public Component {
public:
    int bumps = 0;
    int total = 0;
    bool flag = false;
    void bump() { ++bumps; }
    void add(int n) { total += n; }
    void setFlag(bool on) { flag = on; }
};
// Registration makes the type and its three methods reachable by name: the scene text below
// creates a "Counter" and calls its "add". A name left out here, such as "explode", is reported as
// missing when a call uses it.
ENGINE_TYPE(Counter, engine::Component)
ENGINE_METHOD(Counter, bump)
ENGINE_METHOD(Counter, add)
ENGINE_METHOD(Counter, setFlag)

}  // namespace ui_test

namespace {

class ControlsTest : public UiTest {
protected:
    // Adds an Image before the control, so the object has a graphic to tint; the tint test relies
    // on the button finding it there. Positions count from the canvas's bottom-left corner.
    template <class T>
    T& makeControl(const std::string& name, Vector2 pos, Vector2 size) {
        if (!canvas_) canvas_ = &makeCanvas("Canvas");
        Image& img = makeImage(name, canvas_->sceneObject(), pos, size);
        return img.sceneObject().addComponent<T>();
    }
    // Null until the first makeControl call, then reused, so a button and a toggle in one test
    // share a canvas.
    Canvas* canvas_ = nullptr;
};

TEST_F(ControlsTest, AButtonRunsItsListenersOnClickWhileInteractable) {
    Button& b = makeControl<Button>("Button", {0, 0}, {100, 100});
    int first = 0, second = 0;
    const int t1 = b.onClick.addListener([&] { ++first; });
    b.onClick.addListener([&] { ++second; });
    tap({50, 50});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // The token works once: removing the same listener again returns false.
    EXPECT_TRUE(b.onClick.removeListener(t1));
    EXPECT_FALSE(b.onClick.removeListener(t1));
    tap({50, 50});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    // Three blocked attempts: by the button's own flag, by the group with that flag restored, and
    // by click() called directly under the same group. The count must stay at 2 through all of
    // them.
    b.interactable = false;
    tap({50, 50});
    b.interactable = true;
    b.sceneObject().addComponent<CanvasGroup>().interactable = false;
    tap({50, 50});
    b.click();
    EXPECT_EQ(second, 2);
}

TEST_F(ControlsTest, ListenersChangedDuringAClickTakeEffectAtOnceForRemovalsOnly) {
    Button& b = makeControl<Button>("Button", {0, 0}, {100, 100});
    std::vector<std::string> calls;
    // Captured by reference because the token exists only after the second addListener call below,
    // while the first listener needs it during the click.
    int second = 0;
    b.onClick.addListener([&] {
        calls.push_back("first");
        b.onClick.removeListener(second);
        // Each click adds one more of these. The one from the first click stays silent until the
        // second click, and the one added in the second click does not run in it, hence a single
        // "added" at the end.
        b.onClick.addListener([&] { calls.push_back("added"); });
    });
    second = b.onClick.addListener([&] { calls.push_back("second"); });
    b.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    b.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(ControlsTest, PersistentCallsReachRegisteredMethods) {
    Button& b = makeControl<Button>("Button", {0, 0}, {100, 100});
    SceneObject& holder = scene().createObject("Holder");
    Counter& counter = holder.addComponent<Counter>();
    b.onClick.persistentCalls.push_back({Ref<Object>(&counter), "bump", Value()});
    // A scene object as target stands for its component with the method.
    b.onClick.persistentCalls.push_back({Ref<Object>(&holder), "add", Value(5)});
    // Ends as 1 only if bump ran before the code listener read the counter; the other order would
    // leave 0.
    int code = 0;
    b.onClick.addListener([&] { code = counter.bumps; });  // code listeners run after persistent calls
    tap({50, 50});
    EXPECT_EQ(counter.bumps, 1);
    EXPECT_EQ(counter.total, 5);
    EXPECT_EQ(code, 1);

    // An event's own value goes to calls without an argument.
    Toggle& toggle = makeControl<Toggle>("Toggle", {200, 0}, {100, 100});
    toggle.onValueChanged.persistentCalls.push_back({Ref<Object>(&counter), "setFlag", Value()});
    // This call stores its own argument, so it passes false although the toggle's event carries
    // true.
    toggle.onValueChanged.persistentCalls.push_back({Ref<Object>(&holder), "setActive", Value(false)});
    // Starts the toggle off without an event, so the tap turns it on and the event's value is
    // true.
    toggle.setIsOnWithoutNotify(false);
    tap({250, 50});
    EXPECT_TRUE(counter.flag);
    EXPECT_FALSE(holder.activeSelf());

    // Mistakes in content are logged, and the other calls still run.
    LogCapture capture;
    // Replaces the two earlier calls. The valid one stands last, so bumps going from 1 to 2 proves
    // that the two failures before it did not stop the run.
    b.onClick.persistentCalls = {{Ref<Object>(&counter), "explode", Value()},
                                 {Ref<Object>(&counter), "add", Value("lots")},
                                 {Ref<Object>(&counter), "bump", Value()}};
    // The toggle's call above switched the holder off.
    holder.setActive(true);
    b.click();
    EXPECT_TRUE(
        capture.contains("[PersistentCall::invoke] 'Holder' has no method 'explode' that content can call"));
    EXPECT_TRUE(
        capture.contains("[PersistentCall::invoke] Holder.add: the argument must be an integer, not a text"));
    EXPECT_EQ(counter.bumps, 2);

    // A method is registered once: a second registration of the name is refused, the first kept.
    bool replaced = false;
    try {
        MethodRegistry::instance().add(std::type_index(typeid(Counter)), "bump",
                                       [&](Object&, const Value&) { replaced = true; });
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        // rfind with position 0 can match only at the start, so this checks the message's prefix.
        EXPECT_EQ(std::string(e.what()).rfind("[MethodRegistry::add] Counter.bump is registered already", 0), 0u)
            << e.what();
    }
    b.click();
    EXPECT_FALSE(replaced);
    EXPECT_EQ(counter.bumps, 3);

    // The calls are what a content file holds.
    const Value saved = getField(b, "onClick");
    // One entry per persistent call, in order. The code listener added earlier is still on the
    // button but is not counted.
    ASSERT_TRUE(saved.isArray());
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.asArray()[1].find("method")->asString(), "add");
}

TEST_F(ControlsTest, TheTargetGraphicShowsTheStateTint) {
    Button& b = makeControl<Button>("Button", {0, 0}, {100, 100});
    Graphic& g = *b.targetGraphic;
    EXPECT_EQ(&g, b.sceneObject().getComponent<Image>());  // found on its own object
    // Long enough that one frame leaves the fade midway, short enough that ten frames finish it.
    b.colors.fadeDuration = 0.1f;
    frames(1);
    EXPECT_EQ(g.tint(), b.colors.normalColor);

    press({50, 50});
    frames(1);
    EXPECT_NE(g.tint(), b.colors.pressedColor);  // still fading
    frames(10);
    EXPECT_EQ(g.tint(), b.colors.pressedColor);
    lift({50, 50});
    frames(10);
    EXPECT_EQ(g.tint(), b.colors.selectedColor);  // pressed last, so selected

    b.interactable = false;
    frames(10);
    EXPECT_EQ(g.tint(), b.colors.disabledColor);
    EXPECT_EQ(b.currentSelectionState(), SelectionState::Disabled);
}

TEST_F(ControlsTest, ASliderKeepsItsValueInRangeAndShowsIt) {
    Slider& s = makeControl<Slider>("Slider", {0, 0}, {200, 20});
    RectTransform& area = makeRect("FillArea", s.sceneObject(), {0, 0}, {200, 20});
    RectTransform& fill = makeRect("Fill", area.sceneObject(), {0, 0}, {0, 0});
    s.fillRect.reset(&fill);
    std::vector<float> seen;
    s.onValueChanged.addListener([&](float v) { seen.push_back(v); });

    // The fill has a zero size delta, so its width comes from its anchors alone: 0.25 of the 200
    // wide area is 50.
    s.setValue(0.25f);
    EXPECT_FLOAT_EQ(fill.anchorMax().x, 0.25f);
    EXPECT_NEAR(fill.rect().width, 50, 1e-3f);
    s.setValue(7);  // clamped
    s.setValue(1);  // unchanged: no report
    s.setValueWithoutNotify(0.5f);
    // 7 is reported as 1, the repeated 1 is dropped, and 0.5 was set silently.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f}));

    s.setMaxValue(10);
    s.setWholeNumbers(true);
    // Rounded to 4, which is 0.4 of the range 0 to 10.
    s.setValue(3.6f);
    EXPECT_FLOAT_EQ(s.value(), 4);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.4f);
    EXPECT_FLOAT_EQ(fill.anchorMax().x, 0.4f);

    // A filled image shows the value through its fill amount instead.
    Image& fillImage = fill.sceneObject().addComponent<Image>();
    fillImage.type = ImageType::Filled;
    s.setValue(8);
    EXPECT_FLOAT_EQ(fillImage.fillAmount(), 0.8f);

    // Right to left, pressing at three quarters of the area gives a quarter of the range.
    fillImage.type = ImageType::Simple;
    // 150 of 200 from the left is 0.25 from the right, so 2.5 on the range of 10.
    s.setDirection(SliderDirection::RightToLeft);
    tap({150, 10});
    EXPECT_FLOAT_EQ(s.value(), 3);  // 2.5 rounded
    // The fill now grows from the right edge, so its left anchor is 1 - 0.3.
    EXPECT_FLOAT_EQ(fill.anchorMin().x, 0.7f);
    // Dragging follows from the first pixel.
    press({20, 10});
    // 22 of 200 from the left is 0.89 from the right: 8.9, rounded to 9.
    move({22, 10});
    EXPECT_FLOAT_EQ(s.value(), 9);
}

TEST_F(ControlsTest, AToggleFlipsOnClickAndShowsItsCheckMark) {
    Toggle& t = makeControl<Toggle>("Toggle", {0, 0}, {50, 50});
    Image& check = makeImage("Check", t.sceneObject(), {0, 0}, {10, 10});
    t.graphic.reset(&check);
    std::vector<bool> seen;
    t.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(t.isOn());
    tap({25, 25});
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(check.enabled());
    t.setIsOn(true);
    t.setIsOn(true);
    t.setIsOnWithoutNotify(false);
    // The tap reports false and the first setIsOn reports true; the repeat and the silent change
    // add nothing. The check mark still follows the silent change.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(check.enabled());
}

TEST_F(ControlsTest, ADropdownShowsTheChosenOption) {
    Dropdown& d = makeControl<Dropdown>("Dropdown", {0, 0}, {100, 30});
    Text& caption =
        makeRect("Caption", d.sceneObject(), {0, 0}, {100, 30}).sceneObject().addComponent<Text>();
    d.captionText.reset(&caption);
    std::vector<int> seen;
    d.onValueChanged.addListener([&](int v) { seen.push_back(v); });
    d.addOptions({"English", "Deutsch", "Türkçe"});
    // The value starts at 0, so adding options is enough to fill the caption.
    EXPECT_EQ(caption.text(), "English");

    tap({50, 15});
    EXPECT_TRUE(d.isExpanded());
    d.chooseOption(2);
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(caption.text(), "Türkçe");
    d.setValue(9);  // clamped to the last: unchanged
    // Clamped to 0, which differs from 2 and is therefore reported.
    d.setValue(-1);
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    d.clearOptions();
    EXPECT_EQ(caption.text(), "");
}

TEST_F(ControlsTest, AuthoredUiIsLaidOutAndWiredFromASceneFile) {
    // The button's call targets id 8, which is declared after it, so references must resolve
    // whatever the order of objects.
    const char* text = R"({"objects": [
      {"id": 1, "name": "Canvas", "transform": {"type": "RectTransform"}, "components": [
        {"type": "Canvas", "id": 2, "fields": {"sortingOrder": 3}},
        {"type": "CanvasScaler", "id": 3,
         "fields": {"uiScaleMode": 1, "referenceResolution": [800, 1600], "matchWidthOrHeight": 0}}]},
      {"id": 4, "name": "Next", "parent": 1,
       "transform": {"type": "RectTransform", "fields": {
         "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "anchoredPosition": [-20, 40], "sizeDelta": [200, 100]}},
       "components": [
        {"type": "Image", "id": 5, "fields": {"color": "#FF0000"}},
        {"type": "Button", "id": 6, "fields": {"targetGraphic": {"$ref": 5},
          "onClick": [{"target": {"$ref": 8}, "method": "add", "argument": 2}]}}]},
      {"id": 7, "name": "Holder", "components": [{"type": "Counter", "id": 8}]}
    ]})";
    auto op = Scenes::loadFromText(text, "scenes/Ui.json");
    frames(1);
    ASSERT_TRUE(op->isDone()) << op->error();
    ASSERT_TRUE(op->error().empty()) << op->error();
    SceneObject* next = rt->find("Next");
    ASSERT_NE(next, nullptr);
    // 800 x 1600 canvas units on a 400 x 800 screen: the button's 100 x 50 pixels end 10 from the
    // right edge and start 20 above the bottom.
    auto* rect = dynamic_cast<RectTransform*>(&next->transform());
    ASSERT_NE(rect, nullptr);
    // Canvas units are halved on screen. The right edge is 400 - 20 / 2 = 390 and the left 390 -
    // 200 / 2 = 290; the bottom is 40 / 2 = 20 and the top 20 + 100 / 2 = 70.
    expectNear(rect->worldCorners()[0], {290, 20, 0});
    expectNear(rect->worldCorners()[2], {390, 70, 0});
    Counter* counter = rt->find("Holder")->getComponent<Counter>();
    // The middle of the button's rectangle; the tap must carry the stored argument 2 to the
    // counter.
    tap({340, 45});
    EXPECT_EQ(counter->total, 2);
    EXPECT_EQ(next->getComponent<Button>()->targetGraphic.get(), next->getComponent<Image>());
}

}  // namespace
