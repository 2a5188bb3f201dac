#pragma once
// One sent event: a name, a typed payload and the flag that ends an upward propagation. The
// sender builds it and every handler receives the same object by reference.
//
//   Telvo::Event<int> e(Events::UPDATE_COIN, 5);
//   Telvo::TelvoExtensions::dispatchEvent(*this, e);

#include "framework/core/EventTypeName.h"
#include "framework/core/IEvent.h"

#include <string>
#include <utility>

namespace Telvo {

template <class TEventData>
class Event : public IEvent {
public:
    Event(std::string eventName, TEventData data)
        : _eventName(std::move(eventName)), _data(std::move(data)) {}

    [[nodiscard]] const std::string& eventName() const override { return _eventName; }
    void setEventName(std::string eventName) { _eventName = std::move(eventName); }

    [[nodiscard]] TEventData& data() noexcept { return _data; }
    [[nodiscard]] const TEventData& data() const noexcept { return _data; }
    void setData(TEventData data) { _data = std::move(data); }

    // Set by a handler to end an upward propagation; broadcasts ignore it.
    [[nodiscard]] bool stopPropagate() const noexcept { return _stopPropagate; }
    void setStopPropagate(bool stop) noexcept { _stopPropagate = stop; }

    [[nodiscard]] std::string ToString() const {
        return "Event with type of data " + eventTypeName<TEventData>();
    }

private:
    std::string _eventName;
    TEventData _data;
    bool _stopPropagate = false;
};

}  // namespace Telvo
