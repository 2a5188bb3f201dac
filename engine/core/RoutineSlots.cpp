/*
 * Maps names to routine handles for a single component. The first start fixes the owner, and later
 * starts and stops go through it. An entry stays in the list after its routine ends, so each
 * operation asks the handle whether it still runs, and the next start under that name reuses the
 * entry.
 */
#include "engine/core/RoutineSlots.h"

#include "engine/core/Component.h"

#include <stdexcept>

namespace engine {

RoutineHandle* RoutineSlots::find(std::string_view name) {
    for (auto& [slot, handle] : slots_)
        if (slot == name) return &handle;
    return nullptr;
}

const RoutineHandle* RoutineSlots::find(std::string_view name) const {
    for (const auto& [slot, handle] : slots_)
        if (slot == name) return &handle;
    return nullptr;
}

RoutineHandle RoutineSlots::start(Component& owner, std::string_view name, Routine routine, Policy policy) {
    if (owner_ && owner_ != &owner)
        throw std::logic_error(
            "[RoutineSlots::start] these slots belong to another component; give each component its own "
            "RoutineSlots member");
    owner_ = &owner;
    RoutineHandle* slot = find(name);
    if (slot && slot->isRunning()) {
        if (policy == Policy::Join) return *slot;  // `routine` is dropped before its first step
        // Restart: the old routine is stopped before the new one takes its first step, so the two
        // never overlap.
        owner.stopRoutine(*slot);
    }
    RoutineHandle started = owner.startRoutine(std::move(routine));
    if (!slot) {
        slots_.emplace_back(std::string(name), RoutineHandle{});
        slot = &slots_.back().second;
    }
    *slot = started;
    return started;
}

bool RoutineSlots::running(std::string_view name) const {
    const RoutineHandle* slot = find(name);
    return slot && slot->isRunning();
}

void RoutineSlots::stop(std::string_view name) {
    RoutineHandle* slot = find(name);
    if (!slot || !slot->isRunning() || !owner_) return;
    // The cast is sound because start received this owner as a non-const reference.
    const_cast<Component*>(owner_)->stopRoutine(*slot);
}

}  // namespace engine
