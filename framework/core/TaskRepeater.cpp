/*
 * Polls from a routine on the owner component and runs the task when enough game time has passed,
 * counting the first interval from construction.
 */
#include "framework/core/TaskRepeater.h"

#include "engine/core/Time.h"

#include <stdexcept>

namespace Telvo {

TaskRepeater::TaskRepeater(engine::Component& owner, float interval, std::function<void()> task)
    : _owner(&owner), _interval(interval), _task(std::move(task)) {
    _currentTime = engine::Time::time();
}

// The routine uses this object's members, so it is stopped before they go.
TaskRepeater::~TaskRepeater() { deactivate(); }

void TaskRepeater::activate() {
    if (_isActive) return;
    engine::Component* owner = _owner.get();
    if (!owner) throw std::logic_error("[TaskRepeater::activate] the owner component has been destroyed");
    _isActive = true;
    _updateCoroutine = owner->startRoutine(update());
}

void TaskRepeater::deactivate() {
    if (!_isActive) return;
    _isActive = false;
    // A destroyed owner is skipped; the handle is cleared either way.
    if (engine::Component* owner = _owner.get()) owner->stopRoutine(_updateCoroutine);
    _updateCoroutine = {};
}

void TaskRepeater::check() {
    // Runs fall on checks: interval 0.5 checked every 0.2 runs at about 0.6.
    if (_isBusy || engine::Time::time() - _currentTime < _interval) return;
    _isBusy = true;
    // Clears the flag even when the task throws.
    struct Clear {
        bool& busy;
        ~Clear() { busy = false; }
    } clear{_isBusy};
    if (_task) _task();
    _currentTime = engine::Time::time();
}

engine::Routine TaskRepeater::update() {
    for (;;) {
        check();
        co_await engine::seconds(updateFrequency);
    }
}

}  // namespace Telvo
