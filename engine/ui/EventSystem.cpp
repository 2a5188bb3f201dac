/*
 * Turns pointer samples into calls on handler interfaces. onInput passes each touch to
 * injectPointer, which hit-tests the position, stores the topmost hit in that pointer's event data
 * and goes on to press, to enterExit and drag, or to release. These steps share one
 * PointerEventData, so what press records decides what drag and release send later. Handlers run
 * in the middle of this and may destroy objects or feed more pointers, so handler calls go through
 * send, which checks each component again just before calling it. The selection is one state
 * shared by all pointers.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include "engine/platform/InputModule.h"

#include <algorithm>

namespace engine {

namespace {

bool isLive(const Component& c) { return !c.isDestroyed() && c.isActiveAndEnabled(); }

// The cast goes sideways from Component to an unrelated interface, so H needs no link to
// Component, only virtual functions.
template <class H>
bool hasHandler(const SceneObject& o) {
    for (const auto& c : o.components())
        if (dynamic_cast<H*>(c.get()) && isLive(*c)) return true;
    return false;
}

// The object itself or its nearest ancestor with an active handler of H.
template <class H>
SceneObject* handlerFor(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->parent())
        if (!o->isDestroyed() && hasHandler<H>(*o)) return o;
    return nullptr;
}

// Calls `f` on every active handler of H on `o`. A handler that throws is logged; the others run.
template <class H, class F>
void send(SceneObject* o, F&& f) {
    // Null is accepted, so callers can pass the result of a failed handlerFor or an empty
    // reference without a check.
    if (!o || o->isDestroyed()) return;
    // Targets are gathered before the first call, so a handler that adds or removes components
    // can't disturb the loop over them. The shared cell is kept along with the raw pointer so that
    // it can be asked about the component before h is used.
    std::vector<std::pair<std::shared_ptr<detail::Liveness>, H*>> targets;
    for (const auto& c : o->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && isLive(*c)) targets.emplace_back(c->liveness(), h);
    for (auto& [cell, h] : targets) {
        // Checked again for each target, because an earlier handler in this loop may have
        // destroyed or disabled it.
        auto* comp = static_cast<Component*>(cell->target);
        if (!comp || !comp->isActiveAndEnabled()) continue;
        try {
            f(*h);
        } catch (const std::exception& ex) {
            Log::error(ex.what());
        }
    }
}

std::vector<SceneObject*> chainUp(SceneObject* o) {
    std::vector<SceneObject*> out;
    for (; o; o = o->parent()) out.push_back(o);
    return out;
}

// The nearest object to `a` that is also on b's parent chain. An object counts as its own
// ancestor, so if `b` lies under `a` the result is `a`. Null when either is null or they share no
// root.
SceneObject* commonAncestor(SceneObject* a, SceneObject* b) {
    if (!a || !b) return nullptr;
    const auto up = chainUp(b);
    for (SceneObject* x = a; x; x = x->parent())
        if (std::find(up.begin(), up.end(), x) != up.end()) return x;
    return nullptr;
}

// Counts the object itself: null is 0, a root 1, its child 2.
int depthOf(const SceneObject* o) {
    int d = 0;
    for (; o; o = o->parent()) ++d;
    return d;
}

double unscaledNow() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->timeState().unscaledTime : 0.0;
}

}  // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

EventSystem& EventSystem::current() { return Runtime::current().module<EventSystem>(); }

std::vector<RaycastResult> EventSystem::raycastAll(const Vector2& screen) const {
    const auto list = CanvasSystem::current().drawList();
    std::vector<RaycastResult> out;
    // Walked from the back, since what is drawn last lies on top; this makes the first hit the
    // topmost one.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget || !CanvasGroup::blocksRaycastsAt(g->sceneObject())) continue;
        const Camera* cam = it->canvas->eventCamera();
        // Only an overlay canvas can be hit without a camera; the null camera is then passed on to
        // the graphic's own test.
        if (!cam && it->canvas->effectiveRenderMode() != RenderMode::ScreenSpaceOverlay) continue;
        if (!g->raycast(screen, cam)) continue;
        RaycastResult r;
        r.gameObject.reset(&g->sceneObject());
        r.graphic.reset(g);
        if (RectTransform* rt = g->rectTransform()) rt->screenPointToWorldPoint(screen, cam, r.worldPosition);
        r.screenPosition = screen;
        // Position among the hits, not in the draw list: the topmost gets 0, the next 1.
        r.index = static_cast<int>(out.size());
        out.push_back(std::move(r));
    }
    return out;
}

// Answers from the hit stored by the last injected event, without a new hit test. A pointer that
// has ended is no longer in the table and gives false.
bool EventSystem::isPointerOverUI(int pointerId) const {
    const PointerEventData* e = pointerData(pointerId);
    return e && e->pointerCurrentRaycast.isValid();
}

// The table owns the data, so the result shouldn't be kept past the end of the pointer.
const PointerEventData* EventSystem::pointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

void EventSystem::injectPointer(int pointerId, const Vector2& position, PointerPhase phase) {
    const bool ending = phase == PointerPhase::Ended || phase == PointerPhase::Canceled;
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) {
        // A pointer that went down before we saw it: nothing to release.
        if (ending || !enabled) return;
        auto data = std::make_shared<PointerEventData>();
        data->pointerId = pointerId;
        // Set before the delta is computed below, so a pointer first seen in a Moved phase starts
        // with a delta of zero. Such a pointer gets enter and exit events but has no press.
        data->position = position;
        it = pointers_.emplace(pointerId, std::move(data)).first;
    } else if (phase == PointerPhase::Began) {
        // Its release was missed: end the old press first.
        injectPointer(pointerId, it->second->position, PointerPhase::Canceled);
        // The cancel has erased the entry, so this call starts with fresh data. `it` is no longer
        // valid, hence the return.
        injectPointer(pointerId, position, PointerPhase::Began);
        return;
    }
    if (!enabled && !ending) return;

    // Layout must be current for the hit test, also when fed between frames.
    CanvasSystem::current().update();

    // An ending pointer leaves the table before its handlers run, so a handler that feeds the
    // same pointer again starts a new one.
    const std::shared_ptr<PointerEventData> holder = it->second;
    if (ending) pointers_.erase(it);
    PointerEventData& e = *holder;
    e.reset();
    // Must come before the position is overwritten: going from (100, 50) to (104, 47) gives (4,
    // -3).
    e.delta = phase == PointerPhase::Began ? Vector2(0) : position - e.position;
    e.position = position;
    e.selectedObject = selected_;
    const auto hits = raycastAll(position);
    e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    // Null when nothing was hit; the steps below accept that.
    SceneObject* over = e.pointerCurrentRaycast.gameObject.get();

    switch (phase) {
        case PointerPhase::Began:
            press(e, over);
            break;
        case PointerPhase::Moved:
        case PointerPhase::Stationary:
            enterExit(e, over);
            drag(e);
            break;
        case PointerPhase::Ended:
        case PointerPhase::Canceled:
            release(e, over, phase == PointerPhase::Canceled);
            break;
    }
}

void EventSystem::press(PointerEventData& e, SceneObject* over) {
    e.eligibleForClick = true;
    e.dragging = false;
    // Turned on again for each press, so a down or potential-drag handler can turn it off for this
    // press alone; drag reads it later.
    e.useDragThreshold = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;

    // Runs before the down event, so a selection made by a down handler isn't cleared again by the
    // same press.
    deselectIfSelectionChanged(over, e);
    enterExit(e, over);

    SceneObject* pressed = handlerFor<IPointerDownHandler>(over);
    send<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.onPointerDown(e); });
    // Without a down handler, the object that would take the click counts as pressed.
    if (!pressed) pressed = handlerFor<IPointerClickHandler>(over);

    const double now = unscaledNow();
    LastPress& last = lastPress_[e.pointerId];
    e.lastPress = last.object;
    // Time is measured from the previous press, not the first. With 0.3 seconds, presses on one
    // object at 10.0, 10.2 and 10.6 count 1, 2 and 1. A press on nothing always counts 1.
    const bool again = pressed && pressed == last.object.get() && now - last.time < multiClickSeconds;
    e.clickCount = again ? last.count + 1 : 1;
    e.clickTime = now;
    last = {Ref<SceneObject>(pressed), now, e.clickCount};
    e.pointerPress.reset(pressed);
    e.rawPointerPress.reset(over);

    // Looked up apart from the pressed object, so a button can take the press while a parent takes
    // the drag. Only IDragHandler is searched for: begin-drag or potential-drag handlers on an
    // object without it are not called.
    SceneObject* dragTarget = handlerFor<IDragHandler>(over);
    e.pointerDrag.reset(dragTarget);
    send<IInitializePotentialDragHandler>(
        dragTarget, [&](IInitializePotentialDragHandler& h) { h.onInitializePotentialDrag(e); });
}

void EventSystem::drag(PointerEventData& e) {
    if (!e.pointerDrag || !e.isPointerMoving()) return;
    if (!e.dragging) {
        const float t = static_cast<float>(pixelDragThreshold);
        const Vector2 d = e.position - e.pressPosition;
        // Squares are compared to avoid a root, and the distance is taken from the press position.
        // With a threshold of 10, an offset of (6, 7) gives 85 < 100 and waits; (6, 8) gives 100
        // and starts the drag.
        if (e.useDragThreshold && d.x * d.x + d.y * d.y < t * t) return;
        send<IBeginDragHandler>(e.pointerDrag.get(), [&](IBeginDragHandler& h) { h.onBeginDrag(e); });
        e.dragging = true;
    }
    // Dragging something other than what was pressed takes the press away from it: no click.
    if (e.pointerPress.get() != e.pointerDrag.get()) {
        // Clearing the press afterwards keeps release from sending a second up. On later movements
        // pointerPress is null and this sends nothing. If one object is both pressed and dragged,
        // the press stays and a release over it still clicks.
        send<IPointerUpHandler>(e.pointerPress.get(), [&](IPointerUpHandler& h) { h.onPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress.reset();
        e.rawPointerPress.reset();
    }
    // Also reached by the movement that began the drag, so begin-drag is followed at once by a
    // first drag event.
    send<IDragHandler>(e.pointerDrag.get(), [&](IDragHandler& h) { h.onDrag(e); });
}

// The order is up, click, end-drag, exit. The press and drag fields are cleared only after the
// first three, so those handlers can still read them.
void EventSystem::release(PointerEventData& e, SceneObject* over, bool canceled) {
    send<IPointerUpHandler>(e.pointerPress.get(), [&](IPointerUpHandler& h) { h.onPointerUp(e); });
    // Searched from the object now under the pointer, so pressing a button's label and releasing
    // on its icon still clicks the button.
    SceneObject* clickTarget = handlerFor<IPointerClickHandler>(over);
    if (!canceled && e.eligibleForClick && e.pointerPress && e.pointerPress.get() == clickTarget)
        send<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.onPointerClick(e); });
    if (e.pointerDrag && e.dragging)
        send<IEndDragHandler>(e.pointerDrag.get(), [&](IEndDragHandler& h) { h.onEndDrag(e); });
    e.eligibleForClick = false;
    e.pointerPress.reset();
    e.rawPointerPress.reset();
    e.pointerDrag.reset();
    e.dragging = false;
    // A lifted finger is over nothing.
    enterExit(e, nullptr);
}

void EventSystem::enterExit(PointerEventData& e, SceneObject* target) {
    if (!target || !e.pointerEnter) {
        // Leave everything, innermost first.
        auto hovered = std::move(e.hovered);
        // A moved-from vector has no guaranteed content. Working on a local list also keeps exit
        // handlers from changing it during the loop.
        e.hovered.clear();
        // The list isn't kept in depth order: after moving from A to B inside a panel it reads
        // panel, root, B, and B must be left first.
        std::stable_sort(hovered.begin(), hovered.end(),
                         [](const Ref<SceneObject>& a, const Ref<SceneObject>& b) {
                             return depthOf(a.get()) > depthOf(b.get());
                         });
        for (const auto& h : hovered)
            send<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.onPointerExit(e); });
        if (!target) {
            e.pointerEnter.reset();
            return;
        }
    }
    if (e.pointerEnter.get() == target) return;
    SceneObject* old = e.pointerEnter.get();
    // Objects from here up stay hovered and hear nothing. Moving between two buttons in a panel
    // sends exit to one and enter to the other, but nothing to the panel.
    SceneObject* common = commonAncestor(old, target);
    std::vector<SceneObject*> leaving;
    for (SceneObject* t = old; t && t != common; t = t->parent()) leaving.push_back(t);
    std::vector<SceneObject*> entering;
    for (SceneObject* t = target; t && t != common; t = t->parent()) entering.push_back(t);
    // Held as references before any handler runs, since a handler may destroy objects further
    // along the list.
    std::vector<Ref<SceneObject>> leavingRefs(leaving.begin(), leaving.end());
    std::vector<Ref<SceneObject>> enteringRefs(entering.begin(), entering.end());

    for (const auto& t : leavingRefs) {
        send<IPointerExitHandler>(t.get(), [&](IPointerExitHandler& x) { x.onPointerExit(e); });
        std::erase_if(e.hovered, [&](const Ref<SceneObject>& h) { return h.address() == t.address(); });
    }
    // Exit handlers still see the old pointerEnter, enter handlers the new one.
    e.pointerEnter.reset(target);
    for (const auto& t : enteringRefs) {
        send<IPointerEnterHandler>(t.get(), [&](IPointerEnterHandler& x) { x.onPointerEnter(e); });
        e.hovered.push_back(t);
    }
}

// Only clears. Pressing a child of the selected object finds the same select handler and keeps the
// selection; choosing a new one is left to callers of setSelectedGameObject.
void EventSystem::deselectIfSelectionChanged(SceneObject* over, BaseEventData& e) {
    if (handlerFor<ISelectHandler>(over) != selected_.get()) setSelectedGameObject(nullptr, &e);
}

void EventSystem::setSelectedGameObject(SceneObject* obj, BaseEventData* eventData) {
    if (selecting_) {
        Log::errorFormat(
            "[EventSystem::setSelectedGameObject] Attempting to select {0} while already selecting an "
            "object.",
            obj ? obj->name() : std::string("nothing"));
        return;
    }
    if (obj == selected_.get()) return;
    selecting_ = true;
    // Clears the flag on every way out, including an exception that send doesn't catch; otherwise
    // later selections would be refused.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{selecting_};
    BaseEventData local;
    BaseEventData& data = eventData ? *eventData : local;
    SceneObject* old = selected_.get();
    send<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.onDeselect(data); });
    // Changed between the two events: deselect handlers still find the old object through
    // currentSelectedGameObject, select handlers the new one.
    selected_.reset(obj);
    data.selectedObject = selected_;
    send<ISelectHandler>(obj, [&](ISelectHandler& h) { h.onSelect(data); });
}

void EventSystem::onInput() {
    // Without an input module `live` stays empty, so each pointer that came from input is
    // cancelled below.
    InputModule* input = Runtime::current().findModule<InputModule>();
    std::vector<int> live;
    if (input) {
        // A copy: handlers may push input, which is only applied next frame, but stay safe.
        const std::vector<Touch> touches = input->touches();
        for (const Touch& t : touches) {
            PointerPhase phase = PointerPhase::Stationary;
            switch (t.phase) {
                case TouchPhase::Began:
                    phase = PointerPhase::Began;
                    break;
                case TouchPhase::Moved:
                    phase = PointerPhase::Moved;
                    break;
                case TouchPhase::Stationary:
                    phase = PointerPhase::Stationary;
                    break;
                case TouchPhase::Ended:
                    phase = PointerPhase::Ended;
                    break;
                case TouchPhase::Canceled:
                    phase = PointerPhase::Canceled;
                    break;
            }
            injectPointer(t.fingerId, t.position, phase);
            if (phase != PointerPhase::Ended && phase != PointerPhase::Canceled) live.push_back(t.fingerId);
        }
    }
    // Fingers the input stopped reporting without an end (its state was reset) are cancelled.
    for (int id : fromInput_) {
        if (std::find(live.begin(), live.end(), id) != live.end()) continue;
        // A finger that ended normally this frame is also missing from `live`, but it has already
        // left the table, so it isn't cancelled as well. Pointers injected by hand aren't in
        // fromInput_ and are left alone.
        if (const PointerEventData* e = pointerData(id))
            injectPointer(id, e->position, PointerPhase::Canceled);
    }
    fromInput_ = std::move(live);
}

}  // namespace engine
