#pragma once
// The tween engine of one runtime: every running tween and delayed call, advanced once per frame
// after the routines (scaled or unscaled time, per tween). Game code reaches it through the
// Tweens facade and Tween handles; this class is their back end.
//
// Storage: two arrays in creation order (so when two tweens drive one value the later one wins),
// one entry per tween in each. The hot array holds, in one cache line per tween, what a frame
// reads: times, flags, the target's liveness and, for moves and scales, the straight-line start
// and end; the cold array holds the rest (delays, loop counts, the values of the other kinds).
// Callbacks, accessors and target cells live apart in stable per-handle slots and are touched only
// when they fire. Ended tweens are compacted away after the update; steady running allocates
// nothing.

#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Transform;

class TweenEngine final : public RuntimeModule {
public:
    // What a tween drives.
    enum class Kind : std::uint8_t {
        Move,           // position (3)
        MoveAxis,       // one coordinate of the position (1)
        Jump,           // position with hops (3)
        Rotate,         // rotation by the shortest way; the end is given as Euler angles (3)
        RotateQuat,     // rotation by the shortest way; the end is a quaternion (4)
        RotateEuler,    // interpolated Euler angles (3)
        Scale,          // local scale (3)
        PunchPosition,  // local position, oscillating back to the start (3)
        PunchScale,     // local scale, likewise (3)
        PunchRotation,  // local rotation, likewise; the punch is in Euler degrees (3)
        Generic,        // a value through a getter and a setter (1 to 4)
        Call,           // a delayed call: no value
    };

    // One tween to create.
    struct Setup {
        Kind kind = Kind::Call;
        bool local = false;              // Move, MoveAxis, Jump and the rotations: local space
        Transform* transform = nullptr;  // transform kinds
        Object* target = nullptr;        // kill / rewind identity and liveness
        float end[4] = {0, 0, 0, 0};     // end value (punches: the punch)
        float duration = 0;
        int axis = 0;                                      // MoveAxis: 0 x, 1 y, 2 z
        float power = 0;                                   // Jump: height; punches: elasticity
        int count = 0;                                     // Jump: number of hops; punches: oscillations
        TweenValueType valueType = TweenValueType::Float;  // Generic
        std::unique_ptr<TweenAccessor> accessor;           // Generic
        std::function<void()> call;                        // Call
        bool ignoreTimeScale = false;
    };

    TweenEngine();
    ~TweenEngine() override;
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    void onAfterRoutines() override { update(); }

    // Advances every tween by this frame's scaled or unscaled delta time.
    void update();

    Tween add(Setup setup);

    // By target (a scene object also reaches the tweens of its transform). Each returns how many
    // tweens it affected.
    int kill(const Object& target, bool complete);
    int complete(const Object& target);
    int rewind(const Object& target, bool includeDelay);
    int restart(const Object& target, bool includeDelay);
    int pause(const Object& target);
    int play(const Object& target);
    int killAll(bool complete);
    [[nodiscard]] int countOf(const Object& target, bool playingOnly) const;
    // Tweens that exist (running, paused, or complete and kept).
    [[nodiscard]] int activeCount() const;

    Ease defaultEase = Ease::OutQuad;

    // --- per tween, used by Tween handles ---
    [[nodiscard]] std::uint32_t serial() const noexcept { return serial_; }
    [[nodiscard]] bool isActive(const Tween& t) const { return find(t) >= 0; }
    [[nodiscard]] bool isPlaying(const Tween& t) const;
    [[nodiscard]] bool isComplete(const Tween& t) const;
    [[nodiscard]] int completedLoops(const Tween& t) const;
    [[nodiscard]] float elapsed(const Tween& t) const;
    [[nodiscard]] float duration(const Tween& t) const;
    void setEase(const Tween& t, Ease ease);
    void setLoops(const Tween& t, int loops, LoopType type);
    void setDelay(const Tween& t, float seconds);
    void setFlag(const Tween& t, std::uint16_t flag, bool on);
    void setLink(const Tween& t, Object& owner);
    void setFrom(const Tween& t, const float* value, int size, TweenValueType type);
    enum class Callback { Complete, StepComplete, Update, Kill };
    void setCallback(const Tween& t, Callback which, std::function<void()> fn);
    void kill(const Tween& t, bool complete);
    void complete(const Tween& t);
    void rewind(const Tween& t, bool includeDelay);
    void restart(const Tween& t, bool includeDelay);
    void setPaused(const Tween& t, bool paused);
    void togglePause(const Tween& t);

    // Flags settable through setFlag.
    static constexpr std::uint16_t kRelative = 1u << 0;
    static constexpr std::uint16_t kSpeedBased = 1u << 1;
    static constexpr std::uint16_t kUnscaled = 1u << 2;
    static constexpr std::uint16_t kKeepOnComplete = 1u << 3;

private:
    static constexpr std::uint16_t kStarted = 1u << 4;
    static constexpr std::uint16_t kPaused = 1u << 5;
    static constexpr std::uint16_t kComplete = 1u << 6;
    static constexpr std::uint16_t kDead = 1u << 7;
    static constexpr std::uint16_t kLocal = 1u << 8;
    static constexpr std::uint16_t kHasFrom = 1u << 9;
    static constexpr std::uint16_t kHasOnUpdate = 1u << 10;
    // The other callbacks, so that tweens without them never touch their slot.
    static constexpr std::uint16_t kHasOnStep = 1u << 11;
    static constexpr std::uint16_t kHasOnComplete = 1u << 12;
    static constexpr std::uint16_t kHasOnKill = 1u << 13;
    static constexpr std::uint32_t kNoIndex = 0xffffffffu;

    // Set on a link owner (setLink), and while a started tween waits out its delay again after a
    // rewind: both send the tween off the straight path.
    static constexpr std::uint16_t kHasLink = 1u << 14;
    static constexpr std::uint16_t kWaiting = 1u << 15;

    // The part of a tween every frame reads (one cache line; trivially copyable, so compaction is
    // a plain copy).
    struct alignas(64) Hot {
        float elapsed = 0;   // seconds into the current cycle
        float duration = 0;  // seconds per cycle (speed-based: units per second until started)
        std::int32_t completedLoops = 0;
        std::uint16_t flags = 0;
        Kind kind = Kind::Call;
        Ease ease;
        LoopType loopType = LoopType::Restart;
        // Floats of the straight line below once started: 3 for moves and scales, 1 to 3 for
        // values of generic tweens; 0 for the other kinds, which take the general path.
        std::uint8_t lineSize = 0;
        const detail::Liveness* alive = nullptr;  // target's cell; null: no target
        union {
            Transform* transform = nullptr;  // transform kinds
            TweenAccessor* accessor;         // Generic (owned by the slot)
        };
        // The start and end of the straight line: copies of Cold::from and Cold::to.
        float line[6] = {0, 0, 0, 0, 0, 0};
    };
    static_assert(sizeof(Hot) <= 64, "a tween's per-frame part fits one cache line");

    // The rest of a tween, read when it starts, ends, loops, or is of a kind without a straight path.
    struct Cold {
        float delay = 0;
        float delayElapsed = 0;
        std::int32_t loops = 1;  // cycles in all; -1 forever
        std::uint32_t slot = 0;
        std::uint32_t epoch = 0;  // changes when the tween is rewound, completed or killed
        TweenValueType valueType = TweenValueType::Float;
        std::uint8_t axis = 0;
        std::uint8_t size = 0;                        // floats in the value
        const detail::Liveness* linkAlive = nullptr;  // owner's cell (setLink); null: none
        const Object* target = nullptr;
        const Object* link = nullptr;
        float from[4] = {0, 0, 0, 0};
        float to[4] = {0, 0, 0, 0};
        float end[4] = {0, 0, 0, 0};  // as given (relative: the offset)
        float power = 0;
        std::int32_t count = 0;
    };

    // What a handle refers to; stable for the handle's life (a deque never moves its elements).
    struct Slot {
        std::uint32_t generation = 1;
        std::uint32_t index = kNoIndex;  // into hot_ and cold_
        std::shared_ptr<detail::Liveness> keepAlive, keepLinkAlive;
        std::unique_ptr<TweenAccessor> accessor;
        std::function<void()> onComplete, onStepComplete, onUpdate, onKill;
    };

    [[nodiscard]] long find(const Tween& t) const;  // record index or -1
    void advance(std::size_t i, float dt);
    bool start(std::size_t i);
    // Writes the value at normalised cycle time `t`; false when the tween ended meanwhile.
    bool applyAt(std::size_t i, float t);
    // The same in mid-cycle for the kinds with a straight line (lineSize): moves and scales, and
    // values of generic tweens; false for the others.
    static bool applyStraight(const Hot& h, float t);
    bool applyStraightValue(std::size_t i, float t);
    void compute(const Hot& h, const Cold& c, float eased, float* out) const;
    bool write(std::size_t i, const float* value);
    bool read(std::size_t i, float* out);
    // Runs a generic tween's getter or setter; one that throws is logged and kills the tween.
    template <class F>
    bool callAccessor(std::size_t i, const char* what, F&& call);
    void finish(std::size_t i);
    void completeAt(std::size_t i);
    void killAt(std::size_t i, bool complete);
    void rewindAt(std::size_t i, bool includeDelay);
    void markDead(std::size_t i);
    // Runs a callback of a slot; false when the tween was rewound, completed or killed by it.
    bool fire(std::size_t i, std::function<void()> Slot::*which, std::uint16_t hasFlag);
    [[nodiscard]] static bool matches(const Cold& c, const Object& target, const Object* transform);
    // Whether the target and the owner (if any) still exist.
    [[nodiscard]] bool alive(std::size_t i) const noexcept {
        const Hot& h = hot_[i];
        return (!h.alive || h.alive->target) && (!(h.flags & kHasLink) || cold_[i].linkAlive->target);
    }
    template <class F>
    int forTarget(const Object& target, F&& f);
    void compact();
    void compactIfIdle();

    std::vector<Hot> hot_;
    std::vector<Cold> cold_;
    std::deque<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint32_t serial_;
    int deadCount_ = 0;
    int busy_ = 0;  // > 0 while updating or running a callback: no compaction then
};

}  // namespace engine
