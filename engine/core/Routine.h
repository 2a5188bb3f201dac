#pragma once
// Routines: C++20 coroutines run by the runtime on behalf of a component.
//
//   engine::Routine Spinner::spin() {
//       co_await engine::seconds(1.0f);      // scaled game time
//       co_await engine::realSeconds(0.5f);  // real time, ignores Time::timeScale
//       co_await engine::nextFrame();
//       co_await engine::endOfFrame();
//       co_await engine::until([this] { return done_; });
//       co_await other();                    // runs another routine to its end
//   }
//   startRoutine(spin());
//
// A started routine runs at once up to its first wait; waits are resumed in step 5 of the frame
// (end-of-frame waits in step 7). It ends with its owner: when the owner's scene object is
// deactivated or the owner is destroyed.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;

namespace detail {

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, EndOfFrame, Until, Routine };

struct RoutineState {
    std::vector<std::coroutine_handle<>> stack;  // innermost last; stack[0] is the root frame
    std::coroutine_handle<> root;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;      // time for the seconds waits
    long long waitFrame = 0;  // frame in which the wait began
    std::function<bool()> predicate;
    std::weak_ptr<RoutineState> awaited;  // for waiting on another routine
    const void* owner = nullptr;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
    std::exception_ptr error;
};

}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    [[nodiscard]] bool valid() const noexcept { return static_cast<bool>(h_); }
    // Gives up ownership of the frame (used by the scheduler).
    Handle release() noexcept {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

    // `co_await routine` runs it as a nested routine and continues when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle h_;
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] bool valid() const { return !state_.expired(); }
    [[nodiscard]] const std::weak_ptr<detail::RoutineState>& state() const { return state_; }

    // `co_await handle` waits until that routine has ended.
    bool await_ready() const { return !isRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    std::weak_ptr<detail::RoutineState> state_;
};

struct WaitAwaiter {
    detail::WaitKind kind;
    double amount = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Waits `s` seconds of scaled game time.
WaitAwaiter seconds(float s);
// Waits `s` seconds of real time (ignores the time scale).
WaitAwaiter realSeconds(float s);
// Continues in the next frame.
WaitAwaiter nextFrame();
// Continues at the end of this frame, after rendering.
WaitAwaiter endOfFrame();
// Continues in the first frame in which `pred` is true (tested once per frame).
WaitAwaiter until(std::function<bool()> pred);

}  // namespace engine
