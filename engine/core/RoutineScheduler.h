#pragma once
// Runs the routines of a runtime's components: a module of the runtime (the first of every
// phase), resuming waits after update (onAfterRoutines) and end-of-frame waits after rendering
// (onEndOfFrame). Each component keeps its own routines, so stopping those of one component
// costs what that component runs, not what the whole runtime runs.

#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"

#include <climits>
#include <memory>
#include <vector>

namespace engine {

class RoutineScheduler final : public RuntimeModule {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler() override;

    void onAfterRoutines() override { resume(false); }
    void onEndOfFrame() override { resume(true); }
    [[nodiscard]] int order() const override { return INT_MIN; }

    void stop(const RoutineHandle& handle);
    void stopAllOf(Component& owner);
    [[nodiscard]] int runningCount() const;

private:
    friend class Component;
    // Unchecked: Component::startRoutine checks that its owner may run routines.
    RoutineHandle start(Component& owner, Routine routine);
    void resume(bool endOfFramePass);
    // Reports a routine's exception, and ends the routine when it finished, failed or was stopped.
    void settle(detail::RoutineState& s);

    std::vector<std::shared_ptr<detail::RoutineState>> all_;
    bool resuming_ = false;
};

}  // namespace engine
