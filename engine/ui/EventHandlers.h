#pragma once
// The interfaces a component implements to receive UI events. The event system sends an event
// to the active and enabled components of the object under the pointer, or of its nearest
// ancestor that has a handler for that event (enter and exit go to each object entered or left).

namespace engine {

class BaseEventData;
class PointerEventData;

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& e) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& e) = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};

// Sent to the object that handled the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};

// A press and a release on the same object.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};

// When a press lands on a drag handler, before any movement.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};

// Each movement of a pointer being dragged.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void onSelect(BaseEventData& e) = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void onDeselect(BaseEventData& e) = 0;
};

}  // namespace engine
