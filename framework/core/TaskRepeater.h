#pragma once
// Runs a task again and again, never more often than its interval, checking every 0.2 s of game
// time on a routine of its owner component. The routine stops when the owner is deactivated or
// destroyed, and when the repeater itself goes.
//
//   _saver = std::make_unique<TaskRepeater>(*this, 5.0f, [this] { save(); });
//   _saver->activate();

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>

namespace Telvo {

class TaskRepeater {
public:
    TaskRepeater(engine::Component& owner, float interval, std::function<void()> task);
    ~TaskRepeater();
    TaskRepeater(const TaskRepeater&) = delete;
    TaskRepeater& operator=(const TaskRepeater&) = delete;

    // Starts the checks on the owner; nothing when already active.
    void activate();
    // Stops the checks; nothing when inactive.
    void deactivate();

    [[nodiscard]] bool isActive() const noexcept { return _isActive; }
    [[nodiscard]] bool isBusy() const noexcept { return _isBusy; }
    // Seconds between runs.
    [[nodiscard]] float Frequency() const noexcept { return _interval; }
    void setFrequency(float interval) noexcept { _interval = interval; }

    // Seconds of game time between checks.
    float updateFrequency = 0.2f;

private:
    engine::Routine update();
    void check();

    engine::Ref<engine::Component> _owner;
    float _currentTime = -1;
    float _interval;
    std::function<void()> _task;
    bool _isBusy = false;
    bool _isActive = false;
    engine::RoutineHandle _updateCoroutine;
};

}  // namespace Telvo
