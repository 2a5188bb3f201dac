/*
 * Simulated pointers are fed into the event system, either directly or as raw touch and mouse
 * input, and the results are compared with exact expectations: hit names, event data, the selected
 * object and a log of strings. The small handler components append entries such as "down A" to
 * that shared log, so the order of delivery is checked as strictly as the receivers. A test that
 * runs several gestures clears the log between them, since entries otherwise pile up. Many
 * expectations depend on geometry, so moving or resizing an image can change which object is hit.
 */
#include "engine/ui/EventSystem.h"

#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

// Takes presses and clicks only.
struct ClickTarget : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    // Starts null and is dereferenced without a check, so a test must point it at its log before
    // the first press reaches the object.
    std::vector<std::string>* log = nullptr;
    void onPointerDown(PointerEventData&) override { log->push_back("down " + sceneObject().name()); }
    void onPointerUp(PointerEventData&) override { log->push_back("up " + sceneObject().name()); }
    void onPointerClick(PointerEventData&) override { log->push_back("click " + sceneObject().name()); }
};

// Takes drags only (a scrolling area).
struct DragTarget : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    // With no press or click interface here, a ClickTarget below this object keeps the press while
    // the drag goes up to this one.
    std::vector<std::string>* log = nullptr;
    void onBeginDrag(PointerEventData&) override { log->push_back("beginDrag " + sceneObject().name()); }
    void onDrag(PointerEventData&) override { log->push_back("drag " + sceneObject().name()); }
    void onEndDrag(PointerEventData&) override { log->push_back("endDrag " + sceneObject().name()); }
};

// Takes enter and exit only.
struct HoverLog : Component, IPointerEnterHandler, IPointerExitHandler {
    // Enter and exit are sent to ancestors of the hit object too, so nested objects that carry
    // this component each write their own entries.
    std::vector<std::string>* log = nullptr;
    void onPointerEnter(PointerEventData&) override { log->push_back("enter " + sceneObject().name()); }
    void onPointerExit(PointerEventData&) override { log->push_back("exit " + sceneObject().name()); }
};

// Destroys its own object when pressed.
struct SelfDestroyer : Component, IPointerDownHandler, IPointerUpHandler {
    int ups = 0;
    // The object dies while its own handler is still running, so nothing after this call may touch
    // a member.
    void onPointerDown(PointerEventData&) override { destroyImmediate(sceneObject()); }
    void onPointerUp(PointerEventData&) override { ++ups; }
};

// Records selection changes and can also try to change the selection from inside onSelect, which
// is how the nested call is provoked.
struct SelectionLog : Component, ISelectHandler, IDeselectHandler {
    std::vector<std::string>* log = nullptr;
    // Left empty, onSelect only logs. Once set, each selection of this object attempts a second
    // one.
    Ref<SceneObject> reselect;
    void onSelect(BaseEventData&) override {
        log->push_back("select " + sceneObject().name());
        if (reselect) EventSystem::current().setSelectedGameObject(reselect.get());
    }
    void onDeselect(BaseEventData&) override { log->push_back("deselect " + sceneObject().name()); }
};

using Log_ = std::vector<std::string>;

class EventSystemTest : public UiTest {};

TEST_F(EventSystemTest, HitsFollowTheDrawingOrderAcrossCanvasesAndSiblings) {
    // Canvas "High" is made first but sorts above "Low".
    Canvas& high = makeCanvas("High", 1);
    // The creation order is the reverse of the sorting order, so a hit test that looked only at
    // the hierarchy would fail the first check.
    Canvas& low = makeCanvas("Low", 0);
    makeImage("HighImage", high.sceneObject(), {0, 0}, {100, 100});
    Image& back = makeImage("Back", low.sceneObject(), {0, 0}, {300, 300});
    makeImage("Front", low.sceneObject(), {150, 150}, {100, 100});  // a later sibling: above Back
    makeImage("Child", back.sceneObject(), {20, 200}, {50, 50});    // a child: above its parent

    // Both HighImage (0 to 100) and Back (0 to 300) cover this point; sorting order 1 beats 0.
    EXPECT_EQ(topAt({50, 50}), "HighImage");
    EXPECT_EQ(topAt({200, 200}), "Front");
    // Child starts at (20, 200) inside Back and is 50 wide, so it spans 20 to 70 by 200 to 250 and
    // contains (40, 220).
    EXPECT_EQ(topAt({40, 220}), "Child");
    EXPECT_EQ(topAt({250, 50}), "Back");
    // No image reaches this point, and topAt reports a miss as an empty name.
    EXPECT_EQ(topAt({350, 350}), "");

    std::vector<std::string> all;
    // The full list runs from the topmost hit down and crosses canvases, so its first entry must
    // agree with topAt at the same point.
    for (const auto& h : events().raycastAll({50, 50})) all.push_back(h.gameObject->name());
    EXPECT_EQ(all, (std::vector<std::string>{"HighImage", "Back"}));

    // Equal sorting orders: the later canvas in the hierarchy draws on top.
    high.sortingOrder = 0;
    // Low was created after High, so it wins the tie. No frame runs in between: the new order
    // counts at the very next raycast.
    EXPECT_EQ(topAt({50, 50}), "Back");
    // Moving a canvas first in the scene puts it at the bottom again.
    low.transform().setAsFirstSibling();
    EXPECT_EQ(topAt({50, 50}), "HighImage");
}

TEST_F(EventSystemTest, PointersPassThroughWhatCannotBeHit) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything; they reach the
        // canvas through the cover's parent.
        void (*hide)(SceneObject& cover);
    };
    // The first three cases change the cover itself. The last two change only its parent, which
    // shows that a group or canvas setting applies to the graphics below it.
    const Case cases[] = {
        {"not a raycast target", [](SceneObject& c) { c.getComponent<Image>()->raycastTarget = false; }},
        {"inactive object", [](SceneObject& c) { c.setActive(false); }},
        {"disabled graphic", [](SceneObject& c) { c.getComponent<Image>()->setEnabled(false); }},
        {"group that does not block",
         [](SceneObject& c) { c.parent()->addComponent<CanvasGroup>().blocksRaycasts = false; }},
        {"disabled canvas", [](SceneObject& c) { c.parent()->getComponent<Canvas>()->setEnabled(false); }},
    };
    Canvas& bottom = makeCanvas("Bottom", 0);
    makeImage("Floor", bottom.sceneObject(), {0, 0}, {400, 800});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas& top = makeCanvas("Top", 5);
        Image& cover = makeImage("Cover", top.sceneObject(), {0, 0}, {400, 800});
        // Proves that the cover takes the hit before it is hidden; without this, reaching Floor
        // afterwards would prove nothing.
        EXPECT_EQ(topAt({10, 10}), "Cover");
        c.hide(cover.sceneObject());
        EXPECT_EQ(topAt({10, 10}), "Floor");
        // Each case builds its own canvas and cover, so a setting changed by one case cannot leak
        // into the next.
        destroyImmediate(top.sceneObject());
    }
}

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameObject) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& a = makeImage("A", canvas.sceneObject(), {0, 0}, {100, 100});
    Image& b = makeImage("B", canvas.sceneObject(), {200, 0}, {100, 100});
    Recorder& ra = record(a.sceneObject());
    // B's recorder is not read directly; it is there so that a stray event on B would show up in
    // the shared log.
    record(b.sceneObject());

    tap({50, 50});
    // The exit comes last because a lifted finger no longer hovers over anything.
    EXPECT_EQ(log, (Log_{"enter A", "down A", "up A", "click A", "exit A"}));
    // A second tap soon after is a double click; one after a pause starts over.
    tap({50, 50});
    EXPECT_EQ(ra.clickCount, 2);
    // Enough frames to outlast the double-click interval, so the next tap counts from 1 again
    // instead of reaching 3.
    frames(30);
    tap({50, 50});
    EXPECT_EQ(ra.clickCount, 1);

    // Released over another object: the pressed one gets its up, nobody a click.
    log.clear();
    press({50, 50});
    // This point is on B, yet no "enter B" is expected: the release only finishes what finger 0
    // began on A.
    lift({250, 50});
    EXPECT_EQ(log, (Log_{"enter A", "down A", "up A", "exit A"}));

    // A cancelled pointer never clicks.
    log.clear();
    press({50, 50});
    // The position equals that of the press, so the phase alone is what prevents the click; the up
    // and the exit are still sent.
    events().injectPointer(0, {50, 50}, PointerPhase::Canceled);
    EXPECT_EQ(log, (Log_{"enter A", "down A", "up A", "exit A"}));
}

TEST_F(EventSystemTest, EventsGoToTheNearestAncestorThatHandlesThem) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& panel = makeImage("Panel", canvas.sceneObject(), {0, 0}, {200, 200});
    Image& label = makeImage("Label", panel.sceneObject(), {10, 10}, {50, 50});
    ClickTarget& t = panel.sceneObject().addComponent<ClickTarget>();
    t.log = &log;
    record(canvas.sceneObject());  // further up: only enter and exit reach it, on its own account

    tap({20, 20});  // on the label, which handles nothing
    // Panel handles presses but not hovering, so it has no enter entry. The press stops at Panel,
    // the nearest handler, and Canvas sees no "down".
    EXPECT_EQ(log, (Log_{"enter Canvas", "down Panel", "up Panel", "click Panel", "exit Canvas"}));

    // A disabled handler does not count: the press goes on up to the canvas.
    log.clear();
    // Only the handler component is switched off. Panel and Label can still be hit, so the search
    // starts at the same place and just passes Panel by.
    t.setEnabled(false);
    tap({20, 20});
    EXPECT_EQ(log, (Log_{"enter Canvas", "down Canvas", "up Canvas", "click Canvas", "exit Canvas"}));
    (void)label;
}

TEST_F(EventSystemTest, DragStartsPastTheThresholdAndEndsOnRelease) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& a = makeImage("A", canvas.sceneObject(), {0, 0}, {300, 300});
    Recorder& r = record(a.sceneObject());

    press({10, 10});
    move({15, 10});  // 5 px: not yet a drag
    // Now 15 px from the press and past the threshold. This single move sends both beginDrag and
    // the first drag, so the recorded positions start at (25, 10) and leave out (15, 10).
    move({25, 10});
    move({40, 30});
    // A is both the pressed and the dragged object and the finger is still over it, so it keeps
    // its click, which arrives before endDrag.
    lift({40, 30});
    EXPECT_EQ(log, (Log_{"enter A", "down A", "beginDrag A", "drag A", "drag A", "up A", "click A",
                         "endDrag A", "exit A"}));
    EXPECT_EQ(r.dragPositions, (std::vector<Vector2>{{25, 10}, {40, 30}}));

    // A stationary pointer sends no drag.
    log.clear();
    press({10, 10});
    move({30, 10});
    events().injectPointer(0, {30, 10}, PointerPhase::Stationary);
    lift({30, 10});
    // The one drag comes from the move to (30, 10); neither the stationary sample nor the release
    // at the same point adds another.
    EXPECT_EQ(std::count(log.begin(), log.end(), "drag A"), 1);
}

TEST_F(EventSystemTest, DraggingAnAncestorTakesTheClickAway) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& area = makeImage("Area", canvas.sceneObject(), {0, 0}, {300, 300});
    Image& item = makeImage("Item", area.sceneObject(), {0, 0}, {100, 100});
    area.sceneObject().addComponent<DragTarget>().log = &log;
    item.sceneObject().addComponent<ClickTarget>().log = &log;

    press({50, 50});
    // The finger moves 30 px but stays inside Item, so the click is lost to the drag on Area and
    // not to leaving the pressed object.
    move({50, 80});
    lift({50, 80});
    // "up Item" stands before the first drag: when another object takes over the drag, the press
    // is ended at once. The later release then sends only endDrag.
    EXPECT_EQ(log, (Log_{"down Item", "beginDrag Area", "up Item", "drag Area", "endDrag Area"}));
    // Data for a finger is dropped when it lifts, so the lookup gives null and callers must check
    // for that.
    const PointerEventData* gone = events().pointerData(0);
    EXPECT_EQ(gone, nullptr);

    // Without moving, the item is clicked.
    log.clear();
    tap({50, 50});
    EXPECT_EQ(log, (Log_{"down Item", "up Item", "click Item"}));
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerAcrossTheHierarchy) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& panel = makeImage("Panel", canvas.sceneObject(), {0, 0}, {300, 100});
    Image& left = makeImage("Left", panel.sceneObject(), {0, 0}, {100, 100});
    Image& right = makeImage("Right", panel.sceneObject(), {200, 0}, {100, 100});
    for (SceneObject* o : {&panel.sceneObject(), &left.sceneObject(), &right.sceneObject()}) {
        o->addComponent<HoverLog>().log = &log;
    }
    press({50, 50});
    // Left ends at x = 100 and Right starts at 200, so only Panel lies here. Left gets its exit,
    // while Panel, entered along with its child, is not entered again.
    move({150, 50});  // the panel itself
    move({250, 50});
    move({350, 50});  // off everything
    lift({350, 50});
    // Both enters and exits run from the innermost object outwards. Moving from Panel to Right
    // leaves Panel entered, so it logs a single enter and a single exit.
    EXPECT_EQ(log,
              (Log_{"enter Left", "enter Panel", "exit Left", "enter Right", "exit Right", "exit Panel"}));
}

TEST_F(EventSystemTest, PressingSelectsSelectablesAndDeselectsOnAnythingElse) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& bImage = makeImage("Button", canvas.sceneObject(), {0, 0}, {100, 100});
    Button& button = bImage.sceneObject().addComponent<Button>();
    bImage.sceneObject().addComponent<SelectionLog>().log = &log;
    Image& other = makeImage("Other", canvas.sceneObject(), {200, 0}, {100, 100});
    Image& b2Image = makeImage("Second", canvas.sceneObject(), {0, 200}, {100, 100});
    b2Image.sceneObject().addComponent<Button>();
    b2Image.sceneObject().addComponent<SelectionLog>().log = &log;

    tap({50, 50});
    EXPECT_EQ(events().currentSelectedGameObject(), &button.sceneObject());
    tap({50, 250});
    EXPECT_EQ(events().currentSelectedGameObject(), &b2Image.sceneObject());
    // Other has no Button, so pressing it clears the selection, and Second hears of it through its
    // deselect.
    tap({250, 50});  // not selectable
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    EXPECT_EQ(log, (Log_{"select Button", "deselect Button", "select Second", "deselect Second"}));

    // An interactable switch that is off: pressing does not select.
    button.interactable = false;
    // Nothing is selected at this point, so a null result afterwards means the press really did
    // not select the button.
    tap({50, 50});
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);

    // Selecting from inside a selection is refused.
    LogCapture capture;
    bImage.sceneObject().getComponent<SelectionLog>()->reselect.reset(&other.sceneObject());
    // The button is still not interactable, yet a direct call selects it: that switch matters for
    // presses, not here. Its onSelect then asks for Other, which is refused, and the outer
    // selection stands.
    events().setSelectedGameObject(&button.sceneObject());
    EXPECT_EQ(events().currentSelectedGameObject(), &button.sceneObject());
    EXPECT_TRUE(
        capture.contains("[EventSystem::setSelectedGameObject] Attempting to select Other while already "
                         "selecting an object."));

    // A destroyed selection reads as none.
    destroyImmediate(bImage.sceneObject());
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, PointerOverUIWhileHeldOverAGraphic) {
    Canvas& canvas = makeCanvas("Canvas");
    makeImage("A", canvas.sceneObject(), {0, 0}, {100, 100});
    EXPECT_FALSE(events().isPointerOverUI(0));
    press({50, 50});
    EXPECT_TRUE(events().isPointerOverUI(0));
    // Finger 1 was never pressed; an untracked pointer reads as not over the UI.
    EXPECT_FALSE(events().isPointerOverUI(1));
    move({150, 50});
    EXPECT_FALSE(events().isPointerOverUI(0));
    move({60, 50});
    lift({60, 50});
    // The finger was lifted right over A, but once it is gone there is no pointer left to be over
    // anything.
    EXPECT_FALSE(events().isPointerOverUI(0));
}

TEST_F(EventSystemTest, FingersAreTrackedSeparately) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& a = makeImage("A", canvas.sceneObject(), {0, 0}, {100, 100});
    Image& b = makeImage("B", canvas.sceneObject(), {200, 0}, {100, 100});
    a.sceneObject().addComponent<ClickTarget>().log = &log;
    b.sceneObject().addComponent<ClickTarget>().log = &log;
    press({50, 50}, 0);
    press({250, 50}, 1);
    // Finger 1 goes down and up while finger 0 is still held. Each release must find its own
    // pressed object, or "up B" would go to A and finger 0 would lose its click.
    lift({250, 50}, 1);
    lift({50, 50}, 0);
    EXPECT_EQ(log, (Log_{"down A", "down B", "up B", "click B", "up A", "click A"}));
}

TEST_F(EventSystemTest, TouchesFromInputReachTheUIEachFrame) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& a = makeImage("A", canvas.sceneObject(), {0, 0}, {100, 100});
    a.sceneObject().addComponent<ClickTarget>().log = &log;
    // Pushing a touch only hands it to Input; the UI handles it during the frame that follows, so
    // each push is paired with a frame before the log is read.
    Input::pushTouch(3, TouchPhase::Began, {50, 50});
    frames(1);
    EXPECT_EQ(log, (Log_{"down A"}));
    frames(2);  // stationary frames change nothing
    Input::pushTouch(3, TouchPhase::Ended, {50, 50});
    frames(1);
    EXPECT_EQ(log, (Log_{"down A", "up A", "click A"}));

    // The mouse arrives as finger 0.
    log.clear();
    Input::pushMousePosition({20, 20});
    Input::pushMouseButton(0, true);
    frames(1);
    // The release is pushed after a frame of its own, so press and release are handled in separate
    // frames.
    Input::pushMouseButton(0, false);
    frames(1);
    EXPECT_EQ(log, (Log_{"down A", "up A", "click A"}));
}

TEST_F(EventSystemTest, AHandlerMayDestroyTheObjectItHandles) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& a = makeImage("A", canvas.sceneObject(), {0, 0}, {100, 100});
    SelfDestroyer& d = a.sceneObject().addComponent<SelfDestroyer>();
    (void)d;
    // The release half of this tap comes after A has destroyed itself in the press, so the event
    // system must no longer reach for the dead object by then.
    tap({50, 50});
    EXPECT_EQ(topAt({50, 50}), "");
    tap({50, 50});  // nothing left to hit
}

TEST_F(EventSystemTest, EventTriggerEntriesRunInOrderAndStopTheEvent) {
    Canvas& canvas = makeCanvas("Canvas");
    Image& a = makeImage("A", canvas.sceneObject(), {0, 0}, {100, 100});
    a.sceneObject().addComponent<ClickTarget>().log = &log;
    // B is a child of A and covers its lower-left 50 x 50, so the pointer below hits B first and A
    // is the next ancestor that could handle the event.
    Image& b = makeImage("B", a.sceneObject(), {0, 0}, {50, 50});
    EventTrigger& trigger = b.sceneObject().addComponent<EventTrigger>();
    trigger.addEntry(EventTriggerType::PointerDown, [&](BaseEventData& e) {
        // A failed ASSERT returns from this lambda only, which is enough to protect the
        // dereference below; the test itself runs on.
        ASSERT_NE(e.asPointer(), nullptr);
        log.push_back("first down " + std::to_string(static_cast<int>(e.asPointer()->position.x)));
    });
    trigger.addEntry(EventTriggerType::PointerUp, [&](BaseEventData&) { log.push_back("up"); });
    // Added after the PointerUp entry but expected straight after "first down": entries of one
    // type run in the order they were added, whatever lies between them.
    trigger.addEntry(EventTriggerType::PointerDown, [&](BaseEventData&) { log.push_back("second down"); });
    trigger.addEntry(EventTriggerType::Drag, [&](BaseEventData&) { log.push_back("drag"); });

    press({20, 20});
    // 20 px is past the drag threshold and (40, 20) is still on B, so exactly one drag is logged.
    move({40, 20});
    lift({40, 20});
    // A's click handler gets nothing: the trigger takes every event.
    EXPECT_EQ(log, (Log_{"first down 20", "second down", "drag", "up"}));
}

TEST_F(EventSystemTest, WorldSpaceCanvasesAreHitThroughTheirCamera) {
    SceneObject& camObj = scene().createObject("Camera");
    camObj.transform().setPosition({0, 0, -10});
    Camera& cam = camObj.addComponent<Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 5;  // 10 units across the 800 pixel height: 80 pixels per unit

    SceneObject& wo = scene().createObject("World");
    Canvas& world = wo.addComponent<Canvas>();
    world.renderMode = RenderMode::WorldSpace;
    world.worldCamera.reset(&cam);
    RectTransform& wr = *world.rectTransform();
    // Centred on the origin, the canvas spans -2 to 2 units, or 160 pixels to each side of the
    // screen centre at (200, 400). Sign covers -2 to 0 on both axes.
    wr.setSizeDelta({4, 4});
    wr.setPosition({0, 0, 0});
    Image& sign = makeImage("Sign", wo, {0, 0}, {2, 2});  // the canvas's lower-left quarter

    EXPECT_EQ(topAt({200 - 80, 400 - 80}), "Sign");  // 1 unit left and below the centre
    // This is (1, -1) in world units: inside the canvas but outside Sign, so an empty part of a
    // canvas does not count as a hit.
    EXPECT_EQ(topAt({200 + 80, 400 - 80}), "");      // the right half holds nothing
    const auto hits = events().raycastAll({200 - 80, 400 - 80});
    ASSERT_EQ(hits.size(), 1u);
    // The pixel offset (-80, -80) divided by 80 pixels per unit gives (-1, -1), and z is that of
    // the canvas plane.
    expectNear(hits[0].worldPosition, {-1, -1, 0});

    // Overlay canvases lie above every world-space one.
    Canvas& overlay = makeCanvas("Overlay", -10);
    makeImage("Hud", overlay.sceneObject(), {0, 0}, {400, 800});
    EXPECT_EQ(topAt({200 - 80, 400 - 80}), "Hud");
    (void)sign;
}

}  // namespace
