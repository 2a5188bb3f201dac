#pragma once
// Receives every UI event that reaches its object and runs the callbacks of the entries for that
// event type, in entry order. Because it handles every kind of event, events stop here and do
// not travel on to handlers above it.

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

#include <functional>
#include <vector>

namespace engine {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    BeginDrag = 6,
    EndDrag = 7,
    InitializePotentialDrag = 8,
    Select = 9,
    Deselect = 10,
};

struct EventTriggerEntry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UIEvent<BaseEventData&> callback;

    static void reflect(TypeBuilder<EventTriggerEntry>& t);
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public ISelectHandler,
                     public IDeselectHandler {
public:
    EventTrigger();
    ~EventTrigger() override;

    std::vector<EventTriggerEntry> triggers;

    // Appends an entry for `type` whose callback runs `fn`; returns the entry.
    EventTriggerEntry& addEntry(EventTriggerType type, std::function<void(BaseEventData&)> fn);
    // Runs the callbacks of every entry of `type`.
    void execute(EventTriggerType type, BaseEventData& e);

    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;

    static void reflect(TypeBuilder<EventTrigger>& t);
};

}  // namespace engine
