#pragma once
// Named routine slots of one component. A routine that a trigger (or any repeated event) starts
// lives in its slot, so that a second start never runs a second copy beside the first: with Join
// the running routine goes on and the new one is dropped unstarted; with Restart the running one
// is stopped and the new one takes its place. A slot is free again once its routine has ended.
//
//   engine::RoutineSlots slots_;                 // a member of the component
//   slots_.start(*this, "sell", sell());         // Join: re-entering the shop keeps one seller
//
// The slots belong to one component: starting one for another owner is refused.

#include "engine/core/Routine.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Component;

class RoutineSlots {
public:
    enum class Policy { Join, Restart };

    // Starts `routine` on `owner` in slot `name` unless the slot's routine is still running and the
    // policy is Join. Returns the handle of the routine that runs in the slot afterwards (empty when
    // the owner cannot run routines: it is inactive or being destroyed). Throws std::logic_error
    // when the slots already serve another component.
    RoutineHandle start(Component& owner, std::string_view name, Routine routine, Policy policy = Policy::Join);
    // Whether the routine of slot `name` is running.
    [[nodiscard]] bool running(std::string_view name) const;
    // Stops the routine of slot `name` (nothing when none runs).
    void stop(std::string_view name);

private:
    RoutineHandle* find(std::string_view name);
    [[nodiscard]] const RoutineHandle* find(std::string_view name) const;

    const Component* owner_ = nullptr;
    std::vector<std::pair<std::string, RoutineHandle>> slots_;  // a few per component: a list is enough
};

}  // namespace engine
