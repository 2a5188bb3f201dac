#pragma once
// A handle to one tween (or delayed call) of the tween engine. Handles are small values: copy them
// freely. Once the tween has ended (completed, killed, or its target destroyed) every query reads
// as inactive and every call does nothing, so a kept handle never dangles.
//
//   Tween t = Tweens::doLocalMoveY(panel, 0.0f, 0.35f).setEase(Ease::OutBack).onComplete([] { ... });
//   if (t.isActive()) t.kill();
//
// Settings (ease, loops, delay, relative, speed-based, time scale) take effect if made before the
// tween starts, which is at the end of its delay, in the first tween update after creation at
// the earliest: set them in the creating statement.

#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace engine {

class TweenEngine;
class Object;
struct Color;

enum class LoopType : std::uint8_t {
    Restart,  // every cycle runs from the start to the end
    Yoyo,     // cycles alternate: start to end, then end back to start
};

enum class RotateMode : std::uint8_t {
    Shortest,  // from the current rotation to the end rotation by the shortest way
    Euler,     // the Euler angles themselves are interpolated: (0, 720, 0) turns twice
};

class Tween {
public:
    Tween() noexcept = default;

    // --- state ---
    // The tween exists: it has neither been killed nor completed (with auto-kill on).
    [[nodiscard]] bool isActive() const;
    explicit operator bool() const { return isActive(); }
    // Active, not paused and not complete (waiting out its delay counts as playing).
    [[nodiscard]] bool isPlaying() const;
    // Reached its end (only observable with setAutoKill(false); otherwise it is gone).
    [[nodiscard]] bool isComplete() const;
    // Cycles finished so far.
    [[nodiscard]] int completedLoops() const;
    // Seconds into the current cycle, and seconds per cycle (after a speed-based tween has
    // started; before that, its speed).
    [[nodiscard]] float elapsed() const;
    [[nodiscard]] float duration() const;

    // --- settings (chainable) ---
    Tween& setEase(Ease ease);
    // `loops` cycles in all (1 by default); -1 repeats forever.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    // Seconds before the tween starts; the start values are taken when it ends.
    Tween& setDelay(float seconds);
    // The end value is an offset from the start value.
    Tween& setRelative(bool relative = true);
    // The duration given at creation is a speed: units (degrees for rotations) per second.
    Tween& setSpeedBased(bool speedBased = true);
    // true: runs in unscaled time, unaffected by the time scale (and by a pause through it).
    Tween& setUpdate(bool ignoreTimeScale);
    // false: a completed tween stays (paused at its end) until killed, so it can be rewound.
    Tween& setAutoKill(bool autoKill);
    // Links the tween to `owner` as well as its target: it also ends, without any callback, when
    // the owner is destroyed (link the component whose callbacks these are), and Tweens::kill /
    // rewind / ... of the owner reach it too.
    Tween& setLink(Object& owner);
    // The start value, applied at once instead of the current value at the start. The type
    // must match the tween's value (float for one axis and float tweens, Vector3 for moves, scales,
    // jumps and Euler rotations, Color, Vector2, Quaternion); a mismatch throws std::logic_error.
    Tween& from(float value);
    Tween& from(const Vector2& value);
    Tween& from(const Vector3& value);
    Tween& from(const Color& value);
    Tween& from(const Quaternion& value);

    // --- callbacks (chainable; each replaces the earlier one) ---
    Tween& onComplete(std::function<void()> fn);      // the last cycle ended (or kill with completing)
    Tween& onStepComplete(std::function<void()> fn);  // each cycle ended
    Tween& onUpdate(std::function<void()> fn);        // after each update that changed the value
    Tween& onKill(std::function<void()> fn);          // the tween ends (completed or killed)

    // --- control ---
    // Ends the tween; with `complete` it first jumps to its end value and calls onComplete.
    void kill(bool complete = false);
    // Jumps to the end value and calls onComplete; the tween then ends unless auto-kill is off.
    void complete();
    // Back to the start value and paused; with `includeDelay` the delay runs again on play().
    void rewind(bool includeDelay = true);
    // Rewinds and plays.
    void restart(bool includeDelay = true);
    void pause();
    void play();
    void togglePause();

    // Identity of the tween (0 for an empty handle).
    [[nodiscard]] std::uint64_t id() const noexcept {
        return engine_ ? (static_cast<std::uint64_t>(generation_) << 32) | slot_ : 0;
    }
    friend bool operator==(const Tween& a, const Tween& b) noexcept {
        return a.engine_ == b.engine_ && a.serial_ == b.serial_ && a.slot_ == b.slot_ &&
               a.generation_ == b.generation_;
    }

private:
    friend class TweenEngine;
    Tween(TweenEngine* engine, std::uint32_t serial, std::uint32_t slot, std::uint32_t generation) noexcept
        : engine_(engine), serial_(serial), slot_(slot), generation_(generation) {}
    // The engine that owns the tween, if it is the current runtime's and still exists.
    [[nodiscard]] TweenEngine* engine() const;

    TweenEngine* engine_ = nullptr;
    std::uint32_t serial_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
