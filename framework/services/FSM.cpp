/*
 * Runs states that are looked up by id in a list, keeping the entered ones on a stack. start() has
 * the derived class fill the list, then runFSM() enters the initial state through push(), and
 * update() forwards each frame to the current state. push(), pop() and switchState() leave the
 * current state equal to the top of the stack.
 */
#include "framework/services/FSM.h"

#include "engine/core/Log.h"
#include "engine/core/TypeNames.h"

#include <fmt/format.h>

#include <stdexcept>
#include <typeindex>

namespace Telvo::AI {

// Null entries are skipped, and with duplicate ids the earliest added state wins. A list not yet
// created gives nullptr too.
std::shared_ptr<IState> FSM::find(int id) const {
    if (_states)
        for (const auto& s : *_states)
            if (s && s->stateID() == id) return s;
    return nullptr;
}

void FSM::onInitialize() { throw std::logic_error("[FSM::onInitialize] onInitialize method MUST be overrided!"); }

void FSM::start() {
    onInitialize();
    // Must precede runFSM(), because push() refuses to enter a state while this flag is false.
    _isActive = true;
    _initialized = true;
    runFSM();
    // Moved out first: a handler may set a new one.
    if (auto handler = std::move(onInitilized)) handler();
}

void FSM::runFSM() {
    if (_currentState) {
        push(_currentState->stateID());
    } else if (_states && !_states->empty()) {
        engine::Log::warning(
            "[FSM::runFSM] Initial state is not assigned. First state will be initialized automatically.");
        _currentState = _states->front();
        // By the first state's own id: a machine whose ids do not start at 0 enters that state too.
        if (_currentState) push(_currentState->stateID());
    }
}

void FSM::update() {
    if (_currentState && _isActive) _currentState->onUpdate();
}

void FSM::onEnable() {
    // After onDisable() the flag is still false here, so push() only logs and the current state
    // resumes without a new onEnter(). Raising the flag first would stack that state a second
    // time.
    if (_initialized) runFSM();
    _isActive = true;
}

void FSM::onDisable() { _isActive = false; }

void FSM::push(int state) {
    if (!_isActive) {
        engine::Log::info("FSM::push SM is not active yet!");
        return;
    }
    std::shared_ptr<IState> next = find(state);
    // Checked before any onExit(), so an unknown id throws with the stack unchanged.
    if (!next) throw std::invalid_argument(fmt::format("[FSM::push] no state has the id {0}; add it first", state));
    // With 0 on the stack, pushing 1 exits 0, leaves it underneath and enters 1. The first push
    // finds the stack empty and exits nothing.
    if (!_stack.empty()) _stack.back()->onExit();
    _stack.push_back(next);
    _currentState = next;
    next->onEnter();
}

void FSM::pop() {
    if (!_isActive) {
        engine::Log::info("FSM::pop SM is not active yet!");
        return;
    }
    if (_stack.size() < 2) {
        engine::Log::warning("[FSM::runFSM] Last state of stack cannot be removed.");
        return;
    }
    // This copy keeps the state alive for its onExit(), which runs when the current state is
    // already the one below.
    std::shared_ptr<IState> top = _stack.back();
    _stack.pop_back();
    _currentState = _stack.back();
    top->onExit();
    _currentState->onEnter();
}

void FSM::switchState(int state) {
    if (!_isActive) {
        engine::Log::info("FSM::switchState SM is not active yet!");
        return;
    }
    if (!_states) {
        engine::Log::info("FSM::changeState States is not initialized yet.");
        return;
    }
    if (_currentState && state == _currentState->stateID()) {
        const IState& current = *_currentState;
        engine::Log::info(fmt::format("FSM::changeState Already same state: {0}",
                                      engine::TypeNames::of(std::type_index(typeid(current)))));
        return;
    }
    std::shared_ptr<IState> next = find(state);
    if (!next)
        throw std::invalid_argument(fmt::format("[FSM::switchState] no state has the id {0}; add it first", state));
    if (_currentState) _currentState->onExit();
    // Replacing the top keeps the depth: 0,1 switched to 2 becomes 0,2, so a later pop() returns
    // to 0.
    if (!_stack.empty()) _stack.pop_back();
    _stack.push_back(next);
    _currentState = next;
    next->onEnter();
}

// Only selects the state: the stack is untouched and no onEnter() runs until runFSM() or restart()
// does it.
void FSM::setInitialState(int state) {
    // `state` is an id, as everywhere else: with the usual ids 0..n-1 that is the position too,
    // and a machine numbered otherwise is neither refused a state it has nor left without one.
    std::shared_ptr<IState> initial = find(state);
    if (!initial) {
        const int count = _states ? static_cast<int>(_states->size()) : 0;
        throw std::out_of_range(
            fmt::format("[FSM:setInitialState] Out of index array! List count: {0} Current Index: {1}", count, state));
    }
    _initalState = state;
    _currentState = std::move(initial);
}

void FSM::restart() {
    if (_currentState) _currentState->onExit();
    // Without an initial state, the first state (the one a start without one enters).
    int initial = _initalState;
    // -1 means no initial state was chosen. setInitialState() records the fallback, so later
    // restarts reuse it; with no states, id 0 is not found and it throws.
    if (initial == -1) initial = _states && !_states->empty() && _states->front() ? _states->front()->stateID() : 0;
    setInitialState(initial);
    if (_currentState) _currentState->onEnter();
}

void FSM::addState(std::shared_ptr<IState> state) {
    if (!_states) _states.emplace();
    _states->push_back(std::move(state));
}

void FSM::addStates(const std::vector<std::shared_ptr<IState>>& states) {
    if (!_states) _states.emplace();
    _states->insert(_states->end(), states.begin(), states.end());
}

void FSM::removeState(const std::shared_ptr<IState>& state) {
    if (!_states) return;
    // Matches by pointer, not by id. A removed state that is on the stack stays alive and active
    // there.
    auto it = std::find(_states->begin(), _states->end(), state);
    if (it != _states->end()) _states->erase(it);
}

void FSM::removeStates(int index, int count) {
    const int size = _states ? static_cast<int>(_states->size()) : 0;
    // With 4 states, index 1 and count 2 removes positions 1 and 2, while index 3 and count 2
    // throws.
    if (index < 0 || count < 0 || index + count > size)
        throw std::out_of_range(fmt::format(
            "[FSM::removeStates] the range {0}..{1} is outside the {2} states", index, index + count, size));
    _states->erase(_states->begin() + index, _states->begin() + index + count);
}

}  // namespace Telvo::AI
