#pragma once
// Base of concrete states: an id, the machine it belongs to, and links a derived state may use.
// The base hooks do nothing.

#include "framework/services/IFSM.h"
#include "framework/services/IState.h"

#include <memory>
#include <string>

namespace Telvo::AI {

class State : public IState {
public:
    State(int stateId, IFSM* owner) : _stateId(stateId), _owner(owner) {}

    [[nodiscard]] std::int32_t stateID() const override { return _stateId; }
    void onEnter() override {}
    void onExit() override {}
    void onUpdate() override {}

protected:
    std::int32_t _stateId;
    IFSM* _owner;
    // For derived states; the machine neither reads nor writes them.
    std::weak_ptr<IState> _prevState;
    std::weak_ptr<IState> _nextState;
    std::string _name;
};

}  // namespace Telvo::AI
