#pragma once
// Rate-limits a task: a request runs it only when its interval of game time has passed since the
// last run.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>

namespace Telvo {

class TaskInterval {
public:
    TaskInterval(engine::Component& owner, float interval, std::function<void()> task);

    // Runs the task and answers true when at least the interval has passed since the last run
    // (the first request: when the game time is at least interval - 1); otherwise false.
    bool requestTaskExecution();

    [[nodiscard]] float interval() const noexcept { return _interval; }

private:
    engine::Ref<engine::Component> _owner;
    float _interval;
    std::function<void()> _task;
    float _lastTime = -1;
};

}  // namespace Telvo
