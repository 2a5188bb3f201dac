#pragma once
// A stack-based finite-state machine component. A derived machine creates its states in
// onInitialize() (ids 0..n-1 in list order) and may pick the initial one with setInitialState();
// at its first frame the machine enters it. push() interrupts the current state with another,
// pop() returns to the one below, switchState() replaces the top, restart() goes back to the
// initial state. The current state's onUpdate() runs every frame while the machine is active;
// disabling the component pauses it (transitions are refused with a log line meanwhile).
//
//   class DoorMachine : public Telvo::AI::FSM {
//       void onInitialize() override {
//           _states.emplace();
//           addState(std::make_shared<Closed>(0, this));
//           addState(std::make_shared<Open>(1, this));
//           setInitialState(0);
//       }
//   };

#include "engine/core/Component.h"
#include "framework/services/IFSM.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Telvo::AI {

class FSM : public engine::Component, public IFSM {
public:
    // Raised once the machine has started.
    std::function<void()> onInitilized;

    void setInitialState(int state);
    void push(int state) override;
    void pop() override;
    void switchState(int state) override;
    void addState(std::shared_ptr<IState> state) override;
    void addStates(const std::vector<std::shared_ptr<IState>>& states) override;
    void removeState(const std::shared_ptr<IState>& state) override;
    void removeStates(int index, int count) override;
    void restart() override;
    [[nodiscard]] bool isInitialized() const override { return _initialized; }
    [[nodiscard]] engine::SceneObject& gameObject() const override { return sceneObject(); }

    [[nodiscard]] bool active() const noexcept { return _isActive; }
    void setActive(bool on) noexcept { _isActive = on; }
    [[nodiscard]] IState* activeState() const noexcept { return _currentState.get(); }
    // The stack of active states, bottom first.
    [[nodiscard]] const std::vector<std::shared_ptr<IState>>& stack() const noexcept { return _stack; }

    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

protected:
    // Creates `_states`, adds the states, may call setInitialState. Must be overridden.
    virtual void onInitialize();

    // Absent until the derived machine creates it.
    std::optional<std::vector<std::shared_ptr<IState>>> _states;
    std::vector<std::shared_ptr<IState>> _stack;
    // Kept for derived machines; the machine does not use it.
    std::shared_ptr<IState> _previousState;
    std::shared_ptr<IState> _currentState;
    bool _isActive = true;
    bool _initialized = false;
    std::int32_t _initalState = -1;

private:
    void runFSM();
    [[nodiscard]] std::shared_ptr<IState> find(int id) const;
};

}  // namespace Telvo::AI
