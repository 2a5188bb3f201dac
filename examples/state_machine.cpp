// The state machine: a guard walks a patrol, is interrupted by a noise (push: the patrol waits
// below the new state), sees the thief while listening (switch: the top replaced by chasing), and
// goes back to the patrol once the thief is caught (pop).
// Each state says when it is entered and left; the machine updates the current one every frame.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/services/FSM.h"
#include "framework/services/State.h"

#include <cstdio>
#include <memory>
#include <string>

using Telvo::AI::FSM;
using Telvo::AI::State;

namespace {

enum GuardState { Patrol = 0, Listen = 1, Chase = 2 };

class Talking : public State {
public:
    Talking(int id, Telvo::AI::IFSM* owner, std::string name) : State(id, owner) { _name = std::move(name); }
    void onEnter() override { std::printf("  enter %s\n", _name.c_str()); }
    void onExit() override { std::printf("  exit %s\n", _name.c_str()); }
    void onUpdate() override { ++frames; }
    int frames = 0;
};

class Guard : public FSM {
protected:
    void onInitialize() override {
        _states.emplace();
        addState(std::make_shared<Talking>(Patrol, this, "patrol"));
        addState(std::make_shared<Talking>(Listen, this, "listen"));
        addState(std::make_shared<Talking>(Chase, this, "chase"));
        setInitialState(Patrol);
    }
};

}  // namespace

int main() {
    engine::Log::setConsoleOutput(false);
    engine::Runtime rt;
    Guard& guard = rt.createScene("Yard").createObject("Guard").addComponent<Guard>();
    guard.onInitilized = [] { std::printf("  the guard's machine has started\n"); };
    std::printf("start\n");
    rt.step(30, 1.0f / 60.0f);
    std::printf("a noise: push listen\n");
    guard.push(Listen);
    rt.step(30, 1.0f / 60.0f);
    std::printf("the thief is seen: switch listen to chase\n");
    guard.switchState(Chase);
    rt.step(30, 1.0f / 60.0f);
    const std::size_t depth = guard.stack().size();
    std::printf("caught: pop back to the patrol\n");
    guard.pop();
    rt.step(30, 1.0f / 60.0f);
    auto* patrol = static_cast<Talking*>(guard.stack().front().get());
    std::printf("state_machine: done, %zu states on the stack while chasing, patrolled %d frames, now %s\n", depth,
                patrol->frames, guard.activeState()->stateID() == Patrol ? "patrolling" : "lost");
    return 0;
}
