#pragma once
// What every event that travels through the Dispatcher offers without its payload type.

#include <string>

namespace Telvo {

class IEvent {
public:
    virtual ~IEvent() = default;
    [[nodiscard]] virtual const std::string& eventName() const = 0;

protected:
    IEvent() = default;
    IEvent(const IEvent&) = default;
    IEvent& operator=(const IEvent&) = default;
};

}  // namespace Telvo
