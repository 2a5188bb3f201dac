/*
 * Checks how popups are looked up by id, stacked, closed and animated, by driving a manager with
 * two popups through Show, Hide and a simulated Escape key. Showing adds a popup to the manager's
 * active list; hiding removes it and runs its callback at once, while the object stays active
 * until the closing tween ends. The tests therefore check the list and the callbacks right after a
 * call, and activity and scale after stepping frames. Later tests cover showing a popup again
 * during its closing tween and from inside its own callback.
 */
#include "framework/ui/PopupManager.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/Popup.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

using namespace engine;
using Telvo::UI::Popup;
using Telvo::UI::PopupManager;

namespace {

// Keeps what its hook saw.
class InputPopup : public Popup {
public:
    // Input that is present but not an int would make any_cast throw, so tests pass an int or
    // nothing.
    void OnShowing(std::any inData) override {
        Popup::OnShowing(inData);
        shownWith = inData.has_value() ? std::any_cast<int>(inData) : -1;
    }
    // Starts at 0 and becomes -1 when shown without input, so a hook that did not run differs from
    // one that got no data.
    int shownWith = 0;
};

class PopupManagerTest : public testing_support::RuntimeTest {
protected:
    PopupManagerTest() {
        SceneObject& canvas = scene().createObject("PopupCanvas");
        RectTransform::ensure(canvas);
        a = &makePopup("A", canvas);
        b = &makePopup("B", canvas);
        SceneObject& m = scene().createObject("Popups");
        // Kept inactive while the list is filled, so that the manager already has its entries when
        // activation starts it and it hides their popups.
        m.setActive(false);
        manager = &m.addComponent<PopupManager>();
        // The id "a" appears twice with different popups on purpose: Show("a") has to pick the
        // first entry.
        manager->popupInfos = {{"a", a}, {"b", b}, {"a", b}};
        m.setActive(true);
    }

    InputPopup& makePopup(const std::string& name, SceneObject& parent) {
        SceneObject& o = scene().createObject(name);
        RectTransform::ensure(o).setParent(&parent.transform(), false);
        SceneObject& content = scene().createObject(name + " Content");
        RectTransform& c = RectTransform::ensure(content);
        c.setParent(&o.transform(), false);
        InputPopup& p = o.addComponent<InputPopup>();
        p.animContainer.reset(&c);
        // At 60 frames per second opening takes 0.25 * 60 = 15 frames and closing 0.2 * 60 = 12;
        // the frame counts in the tests follow from these two values.
        p.animDuration = 0.25f;
        p.animClosedDuration = 0.2f;
        return p;
    }

    // Escape pressed for one frame, then released.
    void back() {
        // The release gets its own frame so that the next call counts as a fresh press rather than
        // a key still held.
        Input::pushKey(KeyCode::Escape, true);
        frames(1);
        Input::pushKey(KeyCode::Escape, false);
        frames(1);
    }

    // Open popups in the order they were shown; the last is the top one, which the back action
    // addresses.
    std::vector<Popup*> open() const {
        std::vector<Popup*> out;
        for (const auto& p : manager->activePopups) out.push_back(p.get());
        return out;
    }
    static bool active(const Popup* p) { return p->sceneObject().activeSelf(); }
    static float scaleOf(const Popup* p) { return p->animContainer->localScale().x; }

    InputPopup* a = nullptr;
    InputPopup* b = nullptr;
    PopupManager* manager = nullptr;
};

TEST_F(PopupManagerTest, PopupsStartHiddenAndOpenAboveTheirSiblingsWithTheirInput) {
    EXPECT_FALSE(active(a));
    EXPECT_FALSE(active(b));
    EXPECT_EQ(PopupManager::instance(), manager);

    manager->Show("b");
    manager->Show("a", 7);  // the first entry of a duplicated id wins
    EXPECT_EQ(open(), (std::vector<Popup*>{b, a}));
    EXPECT_TRUE(active(a));
    EXPECT_EQ(a->shownWith, 7);
    EXPECT_EQ(b->shownWith, -1);
    // The popup shown last becomes the last sibling. B was created after A, so A is there because
    // Show moved it.
    EXPECT_EQ(a->sceneObject().parent()->children().back(), &a->sceneObject());

    EXPECT_FLOAT_EQ(scaleOf(a), 0.2f);
    // Exactly the 15 frames of the opening tween, which grows the content from 0.2 to full size.
    frames(15);
    EXPECT_FLOAT_EQ(scaleOf(a), 1.0f);
}

TEST_F(PopupManagerTest, TheBackActionClosesTheTopPopupAsCancelled) {
    std::vector<std::string> closed;
    // Records cancellation and data separately: "a cancelled" without " +data" means the back
    // action passed no output.
    manager->Show("a", 1, [&](bool cancelled, std::any out) {
        closed.push_back(std::string("a ") + (cancelled ? "cancelled" : "done") +
                         (out.has_value() ? " +data" : ""));
    });
    manager->Show("b", 2, [&](bool cancelled, std::any) {
        closed.push_back(std::string("b ") + (cancelled ? "cancelled" : "done"));
    });
    frames(20);

    back();
    // One press closes one popup; A stays open until the next press.
    EXPECT_EQ(closed, (std::vector<std::string>{"b cancelled"}));
    EXPECT_EQ(open(), std::vector<Popup*>{a});
    back();
    EXPECT_EQ(closed, (std::vector<std::string>{"b cancelled", "a cancelled"}));
    EXPECT_TRUE(open().empty());
    back();  // nothing open: nothing happens
    EXPECT_EQ(closed.size(), 2u);
    // More than the 12 closing frames, so both tweens have ended.
    frames(15);
    EXPECT_FALSE(active(a));
    EXPECT_FALSE(active(b));
}

TEST_F(PopupManagerTest, ATopPopupThatForbidsTheBackActionKeepsEveryPopupOpen) {
    // Forbidden for B alone. A would allow it, but the press must not fall through to a popup
    // beneath the top one.
    b->canAndroidBackClose = false;
    manager->Show("a");
    manager->Show("b");
    back();
    EXPECT_EQ(open(), (std::vector<Popup*>{a, b}));
    // The direct call obeys the same flag as the key.
    manager->CloseActivePopup();
    EXPECT_EQ(open(), (std::vector<Popup*>{a, b}));
    EXPECT_TRUE(active(a));
}

TEST_F(PopupManagerTest, HidingCallsBackAtOnceAndDeactivatesWhenTheTweenEnds) {
    bool called = false;
    // Starts as true, so that seeing false proves the callback passed it on.
    bool cancelledSeen = true;
    int outSeen = 0;
    manager->Show("a", 0, [&](bool cancelled, std::any out) {
        called = true;
        cancelledSeen = cancelled;
        outSeen = std::any_cast<int>(out);
    });
    frames(15);

    a->Hide(false, 42);
    EXPECT_TRUE(called);
    EXPECT_FALSE(cancelledSeen);
    EXPECT_EQ(outSeen, 42);
    EXPECT_TRUE(open().empty());
    // 11 of 12 closing frames; the next one ends the tween and deactivates the popup.
    frames(11);
    EXPECT_TRUE(active(a));  // still closing
    frames(1);
    EXPECT_FALSE(active(a));
    EXPECT_FLOAT_EQ(scaleOf(a), 0.1f);

    // Shown again while closing, it stays open.
    manager->Show("a");
    frames(5);
    a->Hide(true);
    frames(5);
    // Five frames into the 12-frame closing tween. If that tween kept running, it would deactivate
    // the popup within the 30 frames that follow.
    manager->Show("a");
    frames(30);
    EXPECT_TRUE(active(a));
    EXPECT_FLOAT_EQ(scaleOf(a), 1.0f);
    EXPECT_EQ(open(), std::vector<Popup*>{a});
}

TEST_F(PopupManagerTest, AnUnknownIdIsLoggedAndIgnored) {
    LogCapture log;
    // A valid Show first, so the last check also proves that the failed ones leave the open list
    // alone.
    manager->Show("a");
    manager->Show("missing");
    manager->Show("A");  // ids are case-sensitive
    EXPECT_EQ(log.count("[PopupController] Popup with id missing does not exist"), 1);
    EXPECT_EQ(log.count("[PopupController] Popup with id A does not exist"), 1);
    EXPECT_EQ(open(), std::vector<Popup*>{a});
}

// The registry entry refers to the Popup component by its id in the text, and the easing is
// written by name; both must arrive as usable values.
TEST_F(PopupManagerTest, AnAuthoredRegistryHidesItsPopupsWhenTheSceneLoads) {
    const std::string text = R"({"objects": [
      {"id": 1, "name": "Quit", "transform": {"type": "RectTransform"},
       "components": [{"type": "Popup", "id": 2, "fields": {"animDuration": 0.5, "animOpening": "OutBack"}}]},
      {"id": 3, "name": "Popups",
       "components": [{"type": "PopupManager", "id": 4,
                       "fields": {"popupInfos": [{"popupId": "quit", "popup": {"$ref": 2}}]}}]}
    ]})";
    Scenes::loadFromText(text, "scenes/Popups.json");
    frames(1);
    PopupManager* loaded = PopupManager::instance();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->popupInfos.size(), 1u);
    Popup* quit = loaded->popupInfos[0].popup.get();
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE(active(quit));
    EXPECT_EQ(quit->animOpening, Ease::OutBack);
    loaded->Show("quit");
    EXPECT_TRUE(active(quit));
}

TEST_F(PopupManagerTest, ACallbackThatShowsThePopupAgainRunsToItsEnd) {
    // A "retry" button: closing shows the same popup again with a new callback, which replaces
    // the one that is running. What the running callback captured must outlive its call.
    std::vector<std::string> seen;
    std::vector<std::string>* out = &seen;
    PopupManager* m = manager;
    // The label is 64 characters long, more than common std::string implementations store inside
    // the object, so its text sits in separate memory that would be freed along with the closure.
    std::function<void(bool, std::any)> retry = [out, m, label = std::string(64, 'r')](bool, std::any) {
        m->Show("a", 2, [out](bool, std::any) { out->push_back("second"); });
        // Runs after Show has replaced the stored callback, so it reads captures that survive only
        // if the running callback is kept alive until it returns.
        out->push_back(label.substr(0, 5));
    };
    manager->Show("a", 1, retry);
    a->Hide(false);
    // Hiding ran the first callback alone; "second" is stored for the next closing.
    EXPECT_EQ(seen, (std::vector<std::string>{"rrrrr"}));
    EXPECT_TRUE(active(a));
    frames(20);
    EXPECT_TRUE(active(a));  // the closing tween of the first showing no longer hides it
    a->Hide(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"rrrrr", "second"}));
    ASSERT_TRUE(a->callback);  // kept after closing, until the next showing
}

}  // namespace
