/*
 * Passes each UI event on to a list of entries that can be filled in code or through reflection.
 * Every handler method calls execute with its own event type, and execute runs the callbacks of
 * the entries that match.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

EventTrigger::EventTrigger() = default;
EventTrigger::~EventTrigger() = default;

// An empty `fn` still adds the entry, without a listener. The returned reference points into the
// list, so it is valid only until the list next grows.
EventTriggerEntry& EventTrigger::addEntry(EventTriggerType type, std::function<void(BaseEventData&)> fn) {
    EventTriggerEntry& entry = triggers.emplace_back();
    entry.eventID = type;
    if (fn) entry.callback.addListener(std::move(fn));
    return entry;
}

void EventTrigger::execute(EventTriggerType type, BaseEventData& e) {
    // Callbacks may add entries (and so move the list): run a copy of each matching entry's event.
    for (size_t i = 0; i < triggers.size(); ++i) {
        // The size is read again on each pass, so a matching entry appended by a callback runs for
        // the same event.
        if (triggers[i].eventID != type) continue;
        UIEvent<BaseEventData&> callback = triggers[i].callback;
        callback.invoke(e);
    }
}

// Listeners receive the base type; one that needs pointer fields has to cast `e` back to
// PointerEventData.
void EventTrigger::onPointerEnter(PointerEventData& e) { execute(EventTriggerType::PointerEnter, e); }
void EventTrigger::onPointerExit(PointerEventData& e) { execute(EventTriggerType::PointerExit, e); }
void EventTrigger::onPointerDown(PointerEventData& e) { execute(EventTriggerType::PointerDown, e); }
void EventTrigger::onPointerUp(PointerEventData& e) { execute(EventTriggerType::PointerUp, e); }
void EventTrigger::onPointerClick(PointerEventData& e) { execute(EventTriggerType::PointerClick, e); }
void EventTrigger::onInitializePotentialDrag(PointerEventData& e) {
    execute(EventTriggerType::InitializePotentialDrag, e);
}
void EventTrigger::onBeginDrag(PointerEventData& e) { execute(EventTriggerType::BeginDrag, e); }
void EventTrigger::onDrag(PointerEventData& e) { execute(EventTriggerType::Drag, e); }
void EventTrigger::onEndDrag(PointerEventData& e) { execute(EventTriggerType::EndDrag, e); }
void EventTrigger::onSelect(BaseEventData& e) { execute(EventTriggerType::Select, e); }
void EventTrigger::onDeselect(BaseEventData& e) { execute(EventTriggerType::Deselect, e); }

void EventTriggerEntry::reflect(TypeBuilder<EventTriggerEntry>& t) {
    t.field("eventID", &EventTriggerEntry::eventID).field("callback", &EventTriggerEntry::callback);
}

// Registers the list as one field; the fields of its elements come from
// EventTriggerEntry::reflect.
void EventTrigger::reflect(TypeBuilder<EventTrigger>& t) { t.field("triggers", &EventTrigger::triggers); }

ENGINE_STRUCT(EventTriggerEntry)
ENGINE_TYPE(EventTrigger, Component)

}  // namespace engine
