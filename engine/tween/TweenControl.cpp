// Tweens found by target and the controls of single tweens (ease, loops, delay, start values,
// callbacks, kills, pauses): what the game calls between frames.
#include "engine/tween/TweenEngine.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Components go in x, y, z, w order, the same layout that TweenValueTraits<Quaternion> packs and
// unpacks, so r.from can hold either source.
void packQuat(const Quaternion& q, float* o) { o[0] = q.x, o[1] = q.y, o[2] = q.z, o[3] = q.w; }
Vector3 vec3Of(const float* f) { return {f[0], f[1], f[2]}; }

const char* typeName(TweenValueType v) {
    switch (v) {
        case TweenValueType::Float:
            return "float";
        case TweenValueType::Vector2:
            return "Vector2";
        case TweenValueType::Vector3:
            return "Vector3";
        case TweenValueType::Vector4:
            return "Vector4";
        case TweenValueType::Color:
            return "Color";
        case TweenValueType::Quaternion:
            return "Quaternion";
    }
    // Reached only for a value outside the enumerators; the switch has no default.
    return "?";
}

}  // namespace

// --- by target ---

bool TweenEngine::matches(const Cold& r, const Object& target, const Object* transform) {
    // Only addresses are compared, so neither stored pointer is followed here. A null target or
    // link matches nothing, and the transform comparison drops out when the caller passed none.
    const auto is = [&](const Object* o) { return o && (o == &target || (transform && o == transform)); };
    return is(r.target) || is(r.link);
}

// Runs f on the index of each live entry that belongs to the target and returns how many it
// visited. Given a SceneObject, it also accepts tweens whose target or link is that object's
// transform. The count includes entries on which f changed nothing, such as pausing a tween that
// is already paused.
template <class F>
int TweenEngine::forTarget(const Object& target, F&& f) {
    const Object* transform = nullptr;
    if (const auto* so = dynamic_cast<const SceneObject*>(&target)) transform = &so->transform();
    int affected = 0;
    // f may run user callbacks, and i must keep naming the same entry in both hot_ and cold_
    // meanwhile. busy_ therefore stays raised for the whole pass, and compaction is offered only
    // after it is lowered.
    ++busy_;
    // The size is taken once, so entries that callbacks append during the pass are not visited.
    const std::size_t n = hot_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // kDead is read afresh for each entry because an earlier f may have killed one further
        // along.
        if ((hot_[i].flags & kDead) || !matches(cold_[i], target, transform)) continue;
        f(i);
        ++affected;
    }
    --busy_;
    compactIfIdle();
    return affected;
}

int TweenEngine::kill(const Object& target, bool complete) {
    return forTarget(target, [&](std::size_t i) { killAt(i, complete); });
}
int TweenEngine::complete(const Object& target) {
    return forTarget(target, [&](std::size_t i) { completeAt(i); });
}
int TweenEngine::rewind(const Object& target, bool includeDelay) {
    return forTarget(target, [&](std::size_t i) { rewindAt(i, includeDelay); });
}
int TweenEngine::restart(const Object& target, bool includeDelay) {
    return forTarget(target, [&](std::size_t i) {
        rewindAt(i, includeDelay);
        // This has to follow rewindAt, which leaves the tween paused; in the other order the
        // restarted tween would stand still.
        hot_[i].flags &= static_cast<std::uint16_t>(~kPaused);
    });
}
int TweenEngine::pause(const Object& target) {
    return forTarget(target, [&](std::size_t i) { hot_[i].flags |= kPaused; });
}
int TweenEngine::play(const Object& target) {
    return forTarget(target,
                     [&](std::size_t i) { hot_[i].flags &= static_cast<std::uint16_t>(~kPaused); });
}

// The same guarded pass as forTarget without the ownership test: the size is fixed at the start,
// dead entries are skipped, and compaction waits until the loop is done.
int TweenEngine::killAll(bool complete) {
    int affected = 0;
    ++busy_;
    const std::size_t n = hot_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (hot_[i].flags & kDead) continue;
        killAt(i, complete);
        ++affected;
    }
    --busy_;
    compactIfIdle();
    return affected;
}

// Uses the same ownership rule as forTarget, but runs no callbacks and so needs no busy_ guard.
int TweenEngine::countOf(const Object& target, bool playingOnly) const {
    const Object* transform = nullptr;
    if (const auto* so = dynamic_cast<const SceneObject*>(&target)) transform = &so->transform();
    int n = 0;
    for (std::size_t i = 0; i < hot_.size(); ++i) {
        const std::uint16_t flags = hot_[i].flags;
        if ((flags & kDead) || !matches(cold_[i], target, transform)) continue;
        // An entry can lack kDead and still fail alive(), so both tests are needed for the count.
        if (!alive(i)) continue;
        // A tween waiting out its delay has neither flag and counts as playing.
        if (playingOnly && (flags & (kPaused | kComplete))) continue;
        ++n;
    }
    return n;
}

int TweenEngine::activeCount() const {
    int n = 0;
    for (std::size_t i = 0; i < hot_.size(); ++i)
        if (!(hot_[i].flags & kDead) && alive(i)) ++n;
    return n;
}

// --- per tween ---

long TweenEngine::find(const Tween& t) const {
    // Resolves a handle through its slot to the tween's present index, or gives -1. The generation
    // tells a reused slot apart: a handle to slot 3, generation 5 finds nothing once that slot is
    // at generation 6. The index is good only until entries are compacted, so callers look it up
    // on each call and don't store it.
    if (t.slot_ >= slots_.size()) return -1;
    const Slot& s = slots_[t.slot_];
    if (s.generation != t.generation_ || s.index == kNoIndex) return -1;
    return static_cast<long>(s.index);
}

bool TweenEngine::isPlaying(const Tween& t) const {
    const long i = find(t);
    return i >= 0 && !(hot_[i].flags & (kPaused | kComplete));
}
bool TweenEngine::isComplete(const Tween& t) const {
    const long i = find(t);
    return i >= 0 && (hot_[i].flags & kComplete);
}
int TweenEngine::completedLoops(const Tween& t) const {
    const long i = find(t);
    // A handle that no longer resolves reads as zero, here and in the two queries below.
    return i >= 0 ? hot_[i].completedLoops : 0;
}
float TweenEngine::elapsed(const Tween& t) const {
    const long i = find(t);
    return i >= 0 ? hot_[i].elapsed : 0.0f;
}
float TweenEngine::duration(const Tween& t) const {
    const long i = find(t);
    return i >= 0 ? hot_[i].duration : 0.0f;
}

void TweenEngine::setEase(const Tween& t, Ease ease) {
    const long i = find(t);
    if (i >= 0) hot_[i].ease = ease;
}
void TweenEngine::setLoops(const Tween& t, int loops, LoopType type) {
    const long i = find(t);
    if (i < 0) return;
    // Any negative count becomes -1, which repeats forever, and zero is raised to one cycle: -5
    // gives -1, 0 gives 1, 3 stays 3.
    cold_[i].loops = loops < 0 ? -1 : std::max(1, loops);
    hot_[i].loopType = type;
}
void TweenEngine::setDelay(const Tween& t, float seconds) {
    const long i = find(t);
    // Once the tween has started its delay is over, so a later change is ignored. Before that, a
    // negative delay is stored as 0.
    if (i < 0 || (hot_[i].flags & kStarted)) return;
    cold_[i].delay = std::max(0.0f, seconds);
}
void TweenEngine::setFlag(const Tween& t, std::uint16_t flag, bool on) {
    const long i = find(t);
    if (i < 0) return;
    // Relative and speed-based shape the start; once started they no longer apply.
    if ((flag & (kRelative | kSpeedBased)) && (hot_[i].flags & kStarted)) return;
    if (on)
        hot_[i].flags |= flag;
    else
        hot_[i].flags &= static_cast<std::uint16_t>(~flag);
}
void TweenEngine::setLink(const Tween& t, Object& owner) {
    const long i = find(t);
    if (i < 0) return;
    Slot& s = slots_[cold_[i].slot];
    // The slot holds the owning reference to the liveness token, while cold_ keeps a plain pointer
    // to it. The slot must be assigned first: that keeps the token in existence for as long as
    // linkAlive points at it. A second call replaces the earlier link.
    s.keepLinkAlive = owner.liveness();
    cold_[i].linkAlive = s.keepLinkAlive.get();
    cold_[i].link = &owner;
    hot_[i].flags |= kHasLink;
}

// An ended handle is ignored before anything is checked. For a live one the kind and type checks
// come before the kStarted test, so a mismatched type throws even when the value would have been
// ignored because the tween is running.
void TweenEngine::setFrom(const Tween& t, const float* value, int size, TweenValueType type) {
    const long found = find(t);
    if (found < 0) return;
    const std::size_t i = static_cast<std::size_t>(found);
    Cold& r = cold_[i];
    // Kinds not named in the switch take a Vector3, Kind::Rotate among them.
    TweenValueType expected = TweenValueType::Vector3;
    switch (hot_[i].kind) {
        case Kind::MoveAxis:
            expected = TweenValueType::Float;
            break;
        case Kind::RotateQuat:
            expected = TweenValueType::Quaternion;
            break;
        case Kind::Generic:
            expected = r.valueType;
            break;
        case Kind::PunchPosition:
        case Kind::PunchScale:
        case Kind::PunchRotation:
        case Kind::Call:
            throw std::logic_error("[Tween::from] punches and delayed calls have no start value to set");
        default:
            break;
    }
    if (type != expected)
        throw std::logic_error(std::string("[Tween::from] the tween's value is a ") + typeName(expected) +
                               ", not a " + typeName(type));
    if (hot_[i].flags & kStarted) return;
    // Unused components stay zero, since all four floats are copied into r.from below. size must
    // not exceed 4.
    float v[4] = {0, 0, 0, 0};
    std::copy(value, value + size, v);
    // vec3Of copies the angles out before packQuat overwrites v, so using v as both input and
    // output works. RotateQuat values arrive as quaternions and skip this step.
    if (hot_[i].kind == Kind::Rotate) packQuat(math::euler(vec3Of(v)), v);  // given in Euler angles
    std::copy(v, v + 4, r.from);
    hot_[i].flags |= kHasFrom;
    // The value is written at once, so the target already shows it during the delay.
    if (alive(i)) write(i, r.from);
}

// The function itself lives in the slot, and a flag bit in hot_ records whether one is stored.
// Passing an empty function clears both, which is how a callback is removed.
void TweenEngine::setCallback(const Tween& t, Callback which, std::function<void()> fn) {
    const long i = find(t);
    if (i < 0) return;
    Slot& s = slots_[cold_[i].slot];
    std::uint16_t flag = 0;
    switch (which) {
        case Callback::Complete:
            s.onComplete = std::move(fn), flag = kHasOnComplete;
            break;
        case Callback::StepComplete:
            s.onStepComplete = std::move(fn), flag = kHasOnStep;
            break;
        case Callback::Update:
            s.onUpdate = std::move(fn), flag = kHasOnUpdate;
            break;
        case Callback::Kill:
            s.onKill = std::move(fn), flag = kHasOnKill;
            break;
    }
    // Set while a callback is stored; a callback that is running keeps its flag (see fire).
    std::function<void()>& stored = which == Callback::Complete       ? s.onComplete
                                    : which == Callback::StepComplete ? s.onStepComplete
                                    : which == Callback::Update       ? s.onUpdate
                                                                      : s.onKill;
    if (stored)
        hot_[i].flags |= flag;
    else
        hot_[i].flags &= static_cast<std::uint16_t>(~flag);
}

void TweenEngine::kill(const Tween& t, bool complete) {
    const long i = find(t);
    if (i < 0) return;
    // killAt can run callbacks that call back into the engine, so busy_ is held around it to keep
    // index i valid, as in forTarget.
    ++busy_;
    killAt(static_cast<std::size_t>(i), complete);
    --busy_;
    compactIfIdle();
}
void TweenEngine::complete(const Tween& t) {
    const long i = find(t);
    if (i < 0) return;
    ++busy_;
    completeAt(static_cast<std::size_t>(i));
    --busy_;
    compactIfIdle();
}
void TweenEngine::rewind(const Tween& t, bool includeDelay) {
    const long i = find(t);
    if (i >= 0) rewindAt(static_cast<std::size_t>(i), includeDelay);
}
void TweenEngine::restart(const Tween& t, bool includeDelay) {
    const long i = find(t);
    if (i < 0) return;
    rewindAt(static_cast<std::size_t>(i), includeDelay);
    // Cleared after the rewind, for the same reason as in the restart by target.
    hot_[i].flags &= static_cast<std::uint16_t>(~kPaused);
}
void TweenEngine::setPaused(const Tween& t, bool paused) {
    const long i = find(t);
    if (i < 0) return;
    if (paused)
        hot_[i].flags |= kPaused;
    else
        hot_[i].flags &= static_cast<std::uint16_t>(~kPaused);
}
void TweenEngine::togglePause(const Tween& t) {
    const long i = find(t);
    // Flips only the pause bit; a completed tween keeps kComplete and still doesn't count as
    // playing.
    if (i >= 0) hot_[i].flags ^= kPaused;
}

}  // namespace engine
