/*
 * Suspends and continues routines through a RoutineState shared by nested frames. Its stack lists
 * the active frames: awaiting a Routine pushes a frame and switches straight to it, and finishing
 * pops that frame and switches back to its parent. Awaiting a handle or a timed wait instead
 * records the condition in the state and returns control to whoever resumed the coroutine.
 */
#include "engine/core/Routine.h"

#include "engine/core/Runtime.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    detail::RoutineState* s = h.promise().state;
    if (!s) return std::noop_coroutine();
    if (!s->stack.empty() && s->stack.back() == h) s->stack.pop_back();
    // An error ends the whole routine: the parent frames are not resumed, so they cannot catch an
    // exception that leaves a nested routine.
    if (s->error || s->stack.empty()) {
        s->finished = true;
        return std::noop_coroutine();
    }
    return s->stack.back();
}

void Routine::promise_type::unhandled_exception() noexcept {
    if (state) state->error = std::current_exception();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) {
    detail::RoutineState* s = parent.promise().state;
    h_.promise().state = s;
    // The stack holds a plain handle; the awaited Routine object still owns the frame and destroys
    // it.
    if (s) s->stack.push_back(h_);
    return h_;
}

bool RoutineHandle::isRunning() const {
    auto s = state_.lock();
    return s && !s->finished;
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
    detail::RoutineState* s = h.promise().state;
    if (!s) return;
    s->wait = detail::WaitKind::Routine;
    s->awaited = state_;
    s->waitFrame = Time::frameCount();
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    detail::RoutineState* s = h.promise().state;
    if (!s) return;
    s->wait = kind;
    s->waitFrame = Time::frameCount();
    s->predicate = std::move(predicate);
    // The deadline is absolute: seconds(2) begun at scaled time 5 stores 7.
    if (kind == detail::WaitKind::ScaledSeconds)
        s->resumeAt = Time::timeAsDouble() + amount;
    else if (kind == detail::WaitKind::RealSeconds)
        s->resumeAt = Time::realtimeSinceStartupAsDouble() + amount;
}

WaitAwaiter seconds(float s) { return {detail::WaitKind::ScaledSeconds, s, {}}; }
WaitAwaiter realSeconds(float s) { return {detail::WaitKind::RealSeconds, s, {}}; }
WaitAwaiter nextFrame() { return {detail::WaitKind::NextFrame, 0, {}}; }
WaitAwaiter endOfFrame() { return {detail::WaitKind::EndOfFrame, 0, {}}; }
WaitAwaiter until(std::function<bool()> pred) { return {detail::WaitKind::Until, 0, std::move(pred)}; }

}  // namespace engine
