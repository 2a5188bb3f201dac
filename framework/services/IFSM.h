#pragma once
// A finite-state machine on a scene object: states by id, a stack of active states whose top is
// the current one.

#include "framework/services/IState.h"

#include <memory>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Telvo::AI {

class IFSM {
public:
    virtual ~IFSM() = default;
    virtual void push(int state) = 0;
    virtual void pop() = 0;
    virtual void switchState(int state) = 0;
    virtual void addState(std::shared_ptr<IState> state) = 0;
    virtual void addStates(const std::vector<std::shared_ptr<IState>>& states) = 0;
    virtual void removeState(const std::shared_ptr<IState>& state) = 0;
    virtual void removeStates(int index, int count) = 0;
    virtual void restart() = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;
    [[nodiscard]] virtual engine::SceneObject& gameObject() const = 0;
    // A component of type T on the machine's object (getComponent<T>() of the machine's object).
    template <class T>
    T* getComponent() const;
};

}  // namespace Telvo::AI

#include "engine/core/SceneObject.h"

template <class T>
T* Telvo::AI::IFSM::getComponent() const {
    return gameObject().template getComponent<T>();
}
