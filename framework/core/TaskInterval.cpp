/*
 * Gates a task by the game time stored at its last run.
 */
#include "framework/core/TaskInterval.h"

#include "engine/core/Time.h"

namespace Telvo {

TaskInterval::TaskInterval(engine::Component& owner, float interval, std::function<void()> task)
    : _owner(&owner), _interval(interval), _task(std::move(task)) {}

bool TaskInterval::requestTaskExecution() {
    const float now = engine::Time::time();
    // With _lastTime at -1, an interval of 3 first passes at time 2.
    if (now - _lastTime < _interval) return false;
    if (_task) _task();
    _lastTime = now;
    return true;
}

}  // namespace Telvo
