#pragma once
// A state of a finite-state machine (Telvo::AI::FSM).

#include <cstdint>

namespace Telvo::AI {

class IState {
public:
    virtual ~IState() = default;
    virtual void onEnter() = 0;
    virtual void onExit() = 0;
    virtual void onUpdate() = 0;
    [[nodiscard]] virtual std::int32_t stateID() const = 0;
};

}  // namespace Telvo::AI
