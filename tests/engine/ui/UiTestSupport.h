#pragma once
// Shared pieces of the UI tests: a runtime with a known screen, builders for canvases and
// rectangles, and a component that records the pointer events it receives.

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui_test {

using namespace engine;

inline void expectNear(const Vector2& a, const Vector2& b, float eps = 1e-3f) {
    testing_support::expectNear(a, b, eps);
}
inline void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    testing_support::expectNear(a, b, eps);
}

// Records every pointer event it gets as "<event> <object name>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    std::vector<std::string>* log = nullptr;
    std::vector<Vector2> dragPositions;
    int clickCount = 0;

    void onPointerDown(PointerEventData&) override { add("down"); }
    void onPointerUp(PointerEventData&) override { add("up"); }
    void onPointerClick(PointerEventData& e) override {
        add("click");
        clickCount = e.clickCount;
    }
    void onBeginDrag(PointerEventData&) override { add("beginDrag"); }
    void onDrag(PointerEventData& e) override {
        add("drag");
        dragPositions.push_back(e.position);
    }
    void onEndDrag(PointerEventData&) override { add("endDrag"); }
    void onPointerEnter(PointerEventData&) override { add("enter"); }
    void onPointerExit(PointerEventData&) override { add("exit"); }

private:
    void add(const char* what) {
        if (log) log->push_back(std::string(what) + " " + sceneObject().name());
    }
};

// A runtime on a 400 x 800 screen.
class UiTest : public testing_support::RuntimeTest {
protected:
    UiTest() { Screen::setResolution(400, 800); }

    EventSystem& events() { return EventSystem::current(); }

    Canvas& makeCanvas(const std::string& name, int sortingOrder = 0) {
        SceneObject& o = scene().createObject(name);
        Canvas& c = o.addComponent<Canvas>();
        c.sortingOrder = sortingOrder;
        c.refresh();
        return c;
    }

    // A rectangle under `parent`, pinned by its bottom-left corner at `pos` from the parent's
    // bottom-left corner (pixels, on an unscaled overlay canvas).
    RectTransform& makeRect(const std::string& name, SceneObject& parent, Vector2 pos, Vector2 size) {
        SceneObject& o = scene().createObject(name);
        RectTransform& r = RectTransform::ensure(o);
        r.setParent(&parent.transform(), false);
        r.setAnchors(Vector2(0), Vector2(0));
        r.setPivot(Vector2(0));
        r.setAnchoredPosition(pos);
        r.setSizeDelta(size);
        return r;
    }

    Image& makeImage(const std::string& name, SceneObject& parent, Vector2 pos, Vector2 size) {
        return makeRect(name, parent, pos, size).sceneObject().addComponent<Image>();
    }

    Recorder& record(SceneObject& o) {
        Recorder& r = o.addComponent<Recorder>();
        r.log = &log;
        return r;
    }

    void press(Vector2 p, int id = 0) { events().injectPointer(id, p, PointerPhase::Began); }
    void move(Vector2 p, int id = 0) { events().injectPointer(id, p, PointerPhase::Moved); }
    void lift(Vector2 p, int id = 0) { events().injectPointer(id, p, PointerPhase::Ended); }
    void tap(Vector2 p, int id = 0) {
        press(p, id);
        lift(p, id);
    }

    // Name of the topmost object hit at `p`, or "" when none.
    std::string topAt(Vector2 p) {
        const auto hits = events().raycastAll(p);
        return hits.empty() ? std::string() : hits.front().gameObject->name();
    }

    std::vector<std::string> log;
};

}  // namespace ui_test
