/*
 * Runs a stack-based state machine component through its life: the first frame initializes it and
 * enters a starting state, then push, pop, switchState and restart move between states. The test
 * states append their enters and exits to a trace that the fixture owns, so the tests can compare
 * the exact order, while refusals and warnings are counted in a captured log. A machine's settings
 * must be in place before its first frame, because that is when its states are built from them.
 */
#include "framework/services/FSM.h"

#include "engine/core/Log.h"
#include "framework/services/State.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Telvo::AI::FSM;
using Telvo::AI::State;
using testing_support::RuntimeTest;

namespace {

// Points at the running fixture's trace and is null between tests. It must be set before a state
// enters or exits.
std::vector<std::string>* g_trace = nullptr;

class Walk : public State {
public:
    using State::State;
    void onEnter() override { g_trace->push_back("enter" + std::to_string(stateID())); }
    void onExit() override { g_trace->push_back("exit" + std::to_string(stateID())); }
    // Updates are counted instead of traced, so running extra frames does not disturb the expected
    // enter and exit sequences.
    void onUpdate() override { ++updates; }
    int updates = 0;
};

class Machine : public FSM {
public:
    // This is a state id, not a position: with firstId 5, an initial of 6 selects the second
    // state. A negative value leaves the choice to the machine.
    int initial = -1;
    int firstId = 0;  // the states carry the ids firstId, firstId + 1, firstId + 2
    bool addNone = false;
    int initializedCalls = 0;
    // Here i is a position in the list, whatever ids the states carry. The cast holds because
    // onInitialize adds nothing but Walk states, and the list must already exist.
    Walk* state(int i) const { return static_cast<Walk*>((*_states)[i].get()); }

protected:
    void onInitialize() override {
        // The list has to exist before addState fills it. With addNone it stays present but empty,
        // which differs from Bare, where it is not created at all.
        _states.emplace();
        if (addNone) return;
        for (int i = 0; i < 3; ++i) addState(std::make_shared<Walk>(firstId + i, this));
        // This comes after the states are added, since the id is checked against the list and an
        // unknown one throws.
        if (initial >= 0) setInitialState(initial);
    }
};

class Bare : public FSM {};

class FSMTest : public RuntimeTest {
protected:
    FSMTest() { g_trace = &trace; }
    ~FSMTest() override {
        // The runtime goes first, while trace and log are alive: these members are destroyed
        // before the base class's own, so a state exiting during a later teardown would write to a
        // dead vector.
        rt.reset();
        g_trace = nullptr;
    }
    // The returned machine has no states yet. A test has to run a frame before it uses
    // activeState() or state(i).
    Machine& machine(int initial = -1, int firstId = 0) {
        auto& m = scene().createObject("Machine").addComponent<Machine>();
        m.initial = initial;
        m.firstId = firstId;
        m.onInitilized = [&m] { ++m.initializedCalls; };
        return m;
    }
    std::vector<std::string> trace;
    LogCapture log;
};

constexpr const char* kNoInitial =
    "[FSM::runFSM] Initial state is not assigned. First state will be initialized automatically.";

TEST_F(FSMTest, StartsInTheInitialStateOrTheFirstWithAWarning) {
    Machine& a = machine();
    frames(1);
    EXPECT_EQ(a.activeState()->stateID(), 0);
    EXPECT_EQ(log.count(kNoInitial), 1);
    EXPECT_TRUE(a.isInitialized());
    EXPECT_EQ(a.initializedCalls, 1);
    // Initialization, entering the state and its first update all happen within the one frame.
    EXPECT_EQ(a.state(0)->updates, 1);

    log.clear();
    trace.clear();
    Machine& b = machine(2);
    frames(1);
    EXPECT_EQ(b.activeState()->stateID(), 2);
    // The first machine is still running in the same scene, but it adds nothing here because plain
    // updates are not traced.
    EXPECT_EQ(trace, (std::vector<std::string>{"enter2"}));
    EXPECT_EQ(log.count(kNoInitial), 0);
}

// States are found by their ids wherever the ids start: the first state, or the one named.
TEST_F(FSMTest, StatesNumberedFromElsewhereStartAndAreNamedByTheirIds) {
    Machine& first = machine(-1, 5);
    frames(1);
    ASSERT_NE(first.activeState(), nullptr);
    EXPECT_EQ(first.activeState()->stateID(), 5);
    ASSERT_EQ(first.stack().size(), 1u);
    EXPECT_EQ(first.stack().back().get(), first.activeState());
    EXPECT_EQ(trace, (std::vector<std::string>{"enter5"}));
    // The ids are 5, 6 and 7, so this moves to the last state and gives restart something to
    // return from.
    first.switchState(7);
    first.restart();  // back to the first state
    EXPECT_EQ(first.activeState()->stateID(), 5);

    trace.clear();
    Machine& named = machine(6, 5);
    frames(1);
    ASSERT_NE(named.activeState(), nullptr);
    EXPECT_EQ(named.activeState()->stateID(), 6);
    EXPECT_EQ(trace, (std::vector<std::string>{"enter6"}));
    try {
        // Position 1 exists in the list, but no state has the id 1. The failed call leaves the
        // active state as it was.
        named.setInitialState(1);  // a position, not an id
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[FSM:setInitialState] Out of index array! List count: 3 Current Index: 1");
    }
    EXPECT_EQ(named.activeState()->stateID(), 6);
}

TEST_F(FSMTest, PushPopAndSwitchEnterAndExitInOrder) {
    Machine& m = machine(0);
    frames(1);
    trace.clear();
    m.push(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"exit0", "enter1"}));
    trace.clear();
    m.pop();
    EXPECT_EQ(trace, (std::vector<std::string>{"exit1", "enter0"}));
    trace.clear();
    // Only state 0 is left on the stack, so the pop is refused with a log entry, and no exit or
    // enter takes place.
    m.pop();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(log.count("[FSM::runFSM] Last state of stack cannot be removed."), 1);

    m.push(1);
    trace.clear();
    // switchState replaces the top entry: the stack goes from 0, 1 to 0, 2, and state 0 underneath
    // is neither entered nor exited.
    m.switchState(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"exit1", "enter2"}));
    ASSERT_EQ(m.stack().size(), 2u);
    EXPECT_EQ(m.stack()[0]->stateID(), 0);
    EXPECT_EQ(m.stack()[1]->stateID(), 2);
    m.switchState(2);
    EXPECT_EQ(log.count("FSM::changeState Already same state: Walk"), 1);

    // restart returns to the initial state without touching the stack.
    trace.clear();
    m.restart();
    EXPECT_EQ(trace, (std::vector<std::string>{"exit2", "enter0"}));
    EXPECT_EQ(m.activeState()->stateID(), 0);
    // After a restart activeState() and the top of the stack differ: state 0 is active while 2 is
    // still on top.
    EXPECT_EQ(m.stack().back()->stateID(), 2);
}

TEST_F(FSMTest, ADisabledMachineRefusesTransitionsAndResumesItsStateWhenEnabled) {
    Machine& m = machine(1);
    frames(1);
    m.setEnabled(false);
    trace.clear();
    // A refused call logs its own message and returns without throwing.
    m.push(2);
    m.pop();
    m.switchState(0);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(log.count("FSM::push SM is not active yet!"), 1);
    EXPECT_EQ(log.count("FSM::pop SM is not active yet!"), 1);
    EXPECT_EQ(log.count("FSM::switchState SM is not active yet!"), 1);
    const int updates = m.state(1)->updates;
    frames(3);
    EXPECT_EQ(m.state(1)->updates, updates);

    // Enabling makes the machine try to push its state again. That is refused too, so state 1
    // carries on without a new enter and gains one update per frame.
    m.setEnabled(true);
    frames(2);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(log.count("FSM::push SM is not active yet!"), 2);  // the re-run on enable
    EXPECT_EQ(m.state(1)->updates, updates + 2);
    // setActive(false) stops the updates although the component itself stays enabled.
    m.setActive(false);
    frames(1);
    EXPECT_EQ(m.state(1)->updates, updates + 2);
}

TEST_F(FSMTest, ProgrammingErrorsRaiseTheirMessages) {
    Machine& m = machine();
    frames(1);
    try {
        m.setInitialState(3);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[FSM:setInitialState] Out of index array! List count: 3 Current Index: 3");
    }
    // An unknown id raises a different exception type here than in setInitialState.
    EXPECT_THROW(m.push(7), std::invalid_argument);

    auto& bare = scene().createObject("Bare").addComponent<Bare>();
    try {
        // start is called directly so that its exception reaches this try block. The object is
        // destroyed afterwards, before the next frame can start it.
        bare.start();
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "[FSM::onInitialize] onInitialize method MUST be overrided!");
    }
    destroyImmediate(bare.sceneObject());

    // A machine without states switches to nothing and says so.
    auto& empty = scene().createObject("Empty").addComponent<Machine>();
    empty.addNone = true;
    frames(1);
    EXPECT_EQ(empty.activeState(), nullptr);
    auto& none = scene().createObject("None").addComponent<Bare>();
    // Activating the machine by hand gets past the "not active" refusal without starting it, so
    // switchState reaches the check for the list that was never created.
    none.setActive(true);
    none.switchState(1);
    EXPECT_EQ(log.count("FSM::changeState States is not initialized yet."), 1);
    destroyImmediate(none.sceneObject());
}

}  // namespace
