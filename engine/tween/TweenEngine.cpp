#include "engine/tween/TweenEngine.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Frame times are sums of float steps: 60 steps of 1/60 s may fall a hair short of 1 s.
constexpr float kTimeEpsilon = 1e-5f;
// A tween whose cycles are far shorter than a frame runs at most this many cycles per update.
constexpr int kMaxCyclesPerUpdate = 1000;

// Counting starts at 1, which keeps the first engine's serial apart from the 0 of an empty handle.
std::atomic<std::uint32_t> g_nextSerial{1};

// The constructor takes w first, but the floats are stored as x, y, z, w.
Quaternion quatOf(const float* f) { return Quaternion(f[3], f[0], f[1], f[2]); }
void packQuat(const Quaternion& q, float* o) { o[0] = q.x, o[1] = q.y, o[2] = q.z, o[3] = q.w; }
Vector3 vec3Of(const float* f) { return {f[0], f[1], f[2]}; }
void packVec3(const Vector3& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }

// The offset of a punch at normalised time t, as a share of the punch: `oscillations` full swings
// that die away linearly to exactly 0 at the end. The swings away from the punch direction are
// scaled by `elasticity` (0: they stop at the start value; 1: as far as the punch itself).
float punchCurve(float t, int oscillations, float elasticity) {
    // The negated comparison also sends a NaN to 0. At t = 1 the result is exactly 0, without the
    // rounding error of the sine.
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    // With 2 oscillations and elasticity 0.5, t = 0.125 gives sine 1 and a result of 0.875; t =
    // 0.375 gives sine -1, scaled to -0.5, and a result of -0.3125.
    float s = std::sin(2.0f * math::kPi * static_cast<float>(oscillations) * t);
    if (s < 0) s *= elasticity;
    return s * (1.0f - t);
}

// Tells whether from and to hold quaternions. Rotate counts although its end is given in Euler
// angles, because start() converts it.
bool isQuaternionKind(TweenEngine::Kind k, TweenValueType v) {
    using K = TweenEngine::Kind;
    return k == K::Rotate || k == K::RotateQuat || (k == K::Generic && v == TweenValueType::Quaternion);
}

int sizeOf(TweenValueType v) {
    switch (v) {
        case TweenValueType::Float:
            return 1;
        case TweenValueType::Vector2:
            return 2;
        case TweenValueType::Vector3:
            return 3;
        default:
            return 4;
    }
}


}  // namespace

TweenEngine::TweenEngine() : serial_(g_nextSerial.fetch_add(1)) {}
TweenEngine::~TweenEngine() = default;

// --- creation ---

Tween TweenEngine::add(Setup s) {
    // Runs before a slot is chosen, so that slots it frees can be reused at once.
    compactIfIdle();
    std::uint32_t slotIndex;
    // A reused slot keeps the generation that markDead raised, so handles to its former tween no
    // longer match.
    if (!freeSlots_.empty()) {
        slotIndex = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slotIndex = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[slotIndex];

    Hot h;
    Cold c;
    h.kind = s.kind;
    // Negative durations become 0, and a tween without duration reaches its end in its first
    // update after the delay.
    h.duration = std::max(0.0f, s.duration);
    c.slot = slotIndex;
    // The default ease is copied here, so changing it later affects new tweens only.
    h.ease = s.kind == Kind::Call ? Ease(Ease::Linear) : defaultEase;
    h.flags = static_cast<std::uint16_t>((s.local ? kLocal : 0) | (s.ignoreTimeScale ? kUnscaled : 0));
    h.transform = s.transform;
    // The axis later indexes a position vector, so it must stay within 0 to 2.
    c.axis = static_cast<std::uint8_t>(std::clamp(s.axis, 0, 2));
    c.power = s.power;
    c.count = s.count;
    c.valueType = s.valueType;
    c.size = static_cast<std::uint8_t>(sizeOf(s.valueType));
    std::copy(s.end, s.end + 4, c.end);
    // A tween made with only a transform is bound to that transform's life and can be found by it.
    const Object* target = s.target ? s.target : s.transform;
    if (target) {
        slot.keepAlive = target->liveness();
        // The hot entry gets a raw pointer for a quick check each frame. The slot holds on to the
        // liveness object until compact() lets go of it.
        h.alive = slot.keepAlive.get();
        c.target = target;
    }
    slot.accessor = std::move(s.accessor);
    if (s.kind == Kind::Generic) h.accessor = slot.accessor.get();
    // A delayed call is a tween without a value, whose function is stored as its completion
    // callback.
    if (s.kind == Kind::Call && s.call) {
        slot.onComplete = std::move(s.call);
        h.flags |= kHasOnComplete;
    }
    // Taken before the push, when the size equals the new entry's index. Both arrays must grow
    // together, as they share that index.
    slot.index = static_cast<std::uint32_t>(hot_.size());
    hot_.push_back(h);
    cold_.push_back(c);
    return Tween(this, serial_, slotIndex, slot.generation);
}

// --- the per-frame update ---

namespace {
// The point of a straight line at normalised cycle time t, after the ease.
Vector3 onLine(const float* l, Ease ease, bool backward, float t) {
    // The way back evaluates the ease at 1 - t, so it retraces the way out in reverse: at t = 0.25
    // it shows what the way out showed at 0.75.
    const float e = Ease::evaluate(ease, backward ? 1.0f - t : t);
    // The first three floats are the start and the last three the end. The eased share is not
    // clamped, so an ease that overshoots carries the value past its end.
    return {l[0] + (l[3] - l[0]) * e, l[1] + (l[4] - l[1]) * e, l[2] + (l[5] - l[2]) * e};
}
}  // namespace

// Moves, scales and plain values in the middle of a cycle are most of what runs in a frame:
// ease, lerp and write from the hot entry alone, without the general path's switches.
inline bool TweenEngine::applyStraight(const Hot& h, float t) {
    if (h.lineSize == 0 || h.kind == Kind::Generic) return false;
    const Vector3 v = onLine(h.line, h.ease, h.loopType == LoopType::Yoyo && (h.completedLoops & 1), t);
    if (h.kind == Kind::Scale)
        h.transform->setLocalScale(v);
    else if (h.flags & kLocal)
        h.transform->setLocalPosition(v);
    else
        h.transform->setPosition(v);
    return true;
}

// Called from update() only, which holds off compaction itself while it runs.
inline bool TweenEngine::applyStraightValue(std::size_t i, float t) {
    const Hot& h = hot_[i];
    if (h.lineSize == 0 || h.kind != Kind::Generic) return false;
    const Vector3 v = onLine(h.line, h.ease, h.loopType == LoopType::Yoyo && (h.completedLoops & 1), t);
    TweenAccessor* a = h.accessor;
    const float packed[4] = {v.x, v.y, v.z, 0};
    try {
        a->set(packed);
    } catch (const std::exception& e) {
        Log::error(std::string("[Tweens::update] a tween's setter failed, the tween is killed: ") + e.what());
        if (!(hot_[i].flags & kDead)) markDead(i);
    }
    return true;
}

void TweenEngine::update() {
    const TimeState& ts = Runtime::current().timeState();
    const float scaled = ts.deltaTime;
    const float unscaled = ts.unscaledDeltaTime;
    ++busy_;
    // Tweens made by callbacks during this update start in the next one.
    const std::size_t n = hot_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Hot& h = hot_[i];
        if (h.flags & kDead) continue;
        if (!alive(i)) {
            // The target (or the owner) is gone: the tween ends without touching it or calling back.
            markDead(i);
            continue;
        }
        if (h.flags & (kPaused | kComplete)) continue;
        const float dt = (h.flags & kUnscaled) ? unscaled : scaled;
        // The common case: a running tween in the middle of a cycle with no per-update callback.
        if ((h.flags & (kStarted | kHasOnUpdate | kWaiting)) == kStarted) {
            const float e = h.elapsed + dt;
            if (h.duration > 0 && e + kTimeEpsilon < h.duration) {
                h.elapsed = e;
                const float t = e / h.duration;
                if (h.lineSize == 0)
                    applyAt(i, t);
                else if (h.kind != Kind::Generic)
                    applyStraight(h, t);
                else
                    applyStraightValue(i, t);
                continue;
            }
        }
        advance(i, dt);
    }
    --busy_;
    if (busy_ == 0 && deadCount_ > 0) compact();
}

void TweenEngine::advance(std::size_t i, float dt) {
    {
        // The inner scope ends the use of c before start() calls a getter, which may add tweens
        // and move the arrays.
        Cold& c = cold_[i];
        if (c.delayElapsed + kTimeEpsilon < c.delay) {
            c.delayElapsed += dt;
            if (c.delayElapsed + kTimeEpsilon < c.delay) return;
            // Time left over from the delay goes into the first cycle: with a delay of 0.5 s, 0.49
            // s waited and a step of 0.03 s, the tween starts 0.02 s in.
            dt = std::max(0.0f, c.delayElapsed - c.delay);
            c.delayElapsed = c.delay;
        }
        // Lets update() use its short path again after a delay that was repeated by a rewind.
        hot_[i].flags &= static_cast<std::uint16_t>(~kWaiting);
    }
    // kStarted survives a rewind, so start values and a speed-based duration are worked out once
    // per tween.
    if (!(hot_[i].flags & kStarted) && !start(i)) return;
    // Callbacks may add tweens (and so move the arrays): entries are looked up again after each.
    hot_[i].elapsed += dt;
    // One long frame can finish several cycles. With d = 0.1 and elapsed = 0.25, two cycles end
    // and the third is shown at 0.05, provided the loop count allows a third.
    for (int cycles = 0;; ++cycles) {
        const float d = hot_[i].duration;
        if (d > 0 && hot_[i].elapsed + kTimeEpsilon < d) {
            if (!applyAt(i, hot_[i].elapsed / d)) return;
            if (hot_[i].flags & kHasOnUpdate) fire(i, &Slot::onUpdate, kHasOnUpdate);
            return;
        }
        // The cycle ends on its end value; then the next cycle begins, or the tween is complete.
        if (!applyAt(i, 1.0f)) return;
        Hot* h = &hot_[i];
        // Must follow the write above: in Yoyo mode an odd count means backward, so raising it
        // first would write the end of the wrong direction.
        ++h->completedLoops;
        const std::int32_t loops = cold_[i].loops;
        if (loops >= 0 && h->completedLoops >= loops) {
            // Drops the surplus, so that a completed tween that is kept reports exactly one full
            // cycle as elapsed.
            h->elapsed = d;
            finish(i);
            return;
        }
        // The surplus is carried into the next cycle, which keeps loops in step with time.
        h->elapsed = d > 0 ? h->elapsed - d : 0.0f;
        if ((h->flags & kHasOnUpdate) && !fire(i, &Slot::onUpdate, kHasOnUpdate)) return;
        // A false result means the tween was killed, paused, completed or rewound in the callback,
        // and its old timing must not be carried on.
        if (!fire(i, &Slot::onStepComplete, kHasOnStep)) return;
        h = &hot_[i];
        // A cycle that ends exactly with the frame shows its end value until the next update.
        if (d > 0 && h->elapsed <= kTimeEpsilon) return;
        // Zero-length cycles repeating forever: one per update, not an endless loop.
        if ((d <= 0 && cold_[i].loops < 0) || cycles >= kMaxCyclesPerUpdate) {
            // Keeps only the part within one cycle, so the backlog does not hit the limit again in
            // the next update.
            if (d > 0) h->elapsed = std::fmod(h->elapsed, d);
            return;
        }
    }
}

bool TweenEngine::start(std::size_t i) {
    // From here on setDelay, setFrom and the relative and speed-based flags are ignored, even if
    // the getter called below tries to set them.
    hot_[i].flags |= kStarted;
    if (!(hot_[i].flags & kHasFrom)) {
        float cur[4] = {0, 0, 0, 0};
        // False if the getter failed or ended its own tween.
        if (!read(i, cur)) return false;
        std::copy(cur, cur + 4, cold_[i].from);
    }
    // Taken only after read(), because a getter may add tweens and move the arrays.
    Hot& h = hot_[i];
    Cold& r = cold_[i];
    const bool rel = h.flags & kRelative;
    int n = 0;  // floats of a plain sum/interpolation
    switch (h.kind) {
        case Kind::Move:
        case Kind::Jump:
        case Kind::Scale:
        case Kind::RotateEuler:
            n = 3;
            break;
        case Kind::MoveAxis:
            n = 1;
            break;
        case Kind::Generic:
            if (r.valueType != TweenValueType::Quaternion) n = r.size;
            break;
        default:
            break;
    }
    if (n > 0) {
        // With a start of 2 and an end of 3, a relative tween goes to 5 and a plain one to 3.
        for (int k = 0; k < n; ++k) r.to[k] = rel ? r.from[k] + r.end[k] : r.end[k];
    } else if (h.kind == Kind::Rotate) {
        // Here a relative end is added to the start's Euler angles, whereas the quaternion kinds
        // below multiply rotations.
        const Quaternion q =
            rel ? math::euler(math::eulerAngles(quatOf(r.from)) + vec3Of(r.end)) : math::euler(vec3Of(r.end));
        packQuat(q, r.to);
    } else if (h.kind == Kind::RotateQuat || h.kind == Kind::Generic) {
        // With the end on the right, the offset turns about the start rotation's own axes. The
        // result is normalised because slerp expects unit quaternions.
        const Quaternion q = rel ? quatOf(r.from) * quatOf(r.end) : quatOf(r.end);
        packQuat(glm::normalize(q), r.to);
    }
    // A lineSize above 0 opens the short path. MoveAxis and Jump stay out because they need more
    // than a plain line, and four-float values because a line holds three floats per end.
    if (h.kind == Kind::Move || h.kind == Kind::Scale)
        h.lineSize = 3;
    else if (h.kind == Kind::Generic && r.valueType != TweenValueType::Quaternion && r.size <= 3)
        h.lineSize = r.size;
    // The short path reads only these copies, so later changes to from or to would not reach it.
    std::copy(r.from, r.from + 3, h.line);
    std::copy(r.to, r.to + 3, h.line + 3);
    if ((h.flags & kSpeedBased) && h.kind != Kind::Call && h.kind != Kind::PunchPosition &&
        h.kind != Kind::PunchScale && h.kind != Kind::PunchRotation) {
        float distance = 0;
        if (isQuaternionKind(h.kind, r.valueType)) {
            // The distance of a rotation is the angle between its two ends, not a difference of
            // components.
            distance = math::angle(quatOf(r.from), quatOf(r.to));
        } else {
            float sq = 0;
            // Euler rotations are measured on the angles themselves, so full turns count: 720
            // degrees at a speed of 90 lasts 8 s.
            for (int k = 0; k < n; ++k) sq += (r.to[k] - r.from[k]) * (r.to[k] - r.from[k]);
            distance = std::sqrt(sq);
        }
        const float speed = h.duration;
        // Until now the duration held the speed: 10 units at 4 per second become 2.5 s. A speed of
        // 0 gives no duration and an immediate end.
        h.duration = speed > 0 ? distance / speed : 0.0f;
    }
    return true;
}

bool TweenEngine::applyAt(std::size_t i, float t) {
    const Hot& h = hot_[i];
    // A delayed call has nothing to write, but returns true so that its timing goes on.
    if (h.kind == Kind::Call) return true;
    // Moves and scales from the hot entry here too (the same values as the general way), so that
    // the ends of their cycles need not reach for the cold entry's values.
    if (applyStraight(h, t)) return true;
    const bool backward = h.loopType == LoopType::Yoyo && (h.completedLoops & 1);
    const float e = Ease::evaluate(h.ease, backward ? 1.0f - t : t);
    float v[4];
    compute(h, cold_[i], e, v);
    return write(i, v);
}

void TweenEngine::compute(const Hot& h, const Cold& r, float e, float* out) const {
    switch (h.kind) {
        case Kind::Rotate:
        case Kind::RotateQuat:
            // slerp takes the shorter way round, so turns beyond 180 degrees need the RotateEuler
            // kind.
            packQuat(glm::slerp(quatOf(r.from), quatOf(r.to), e), out);
            return;
        case Kind::Jump: {
            for (int k = 0; k < 3; ++k) out[k] = r.from[k] + (r.to[k] - r.from[k]) * e;
            // Hops on top of the straight line: parabolas that peak at the jump height and meet the
            // line at every landing, the last one exactly at the end.
            const int jumps = std::max(1, r.count);
            // With 2 jumps, e = 0.25 gives phase 0.5 and the full height, and e = 0.5 gives phase
            // 0, a landing. The clamp keeps an overshooting ease from beginning another hop.
            const float h = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(jumps);
            const float phase = h - std::floor(h);
            out[1] += r.power * 4.0f * phase * (1.0f - phase);
            return;
        }
        case Kind::PunchPosition:
        case Kind::PunchScale: {
            // For punches, power is the elasticity and count the number of swings; for jumps they
            // are height and hops. The time passed in is already eased.
            const float f = punchCurve(e, std::max(1, r.count), std::clamp(r.power, 0.0f, 1.0f));
            for (int k = 0; k < 3; ++k) out[k] = r.from[k] + r.end[k] * f;
            return;
        }
        case Kind::PunchRotation: {
            const float f = punchCurve(e, std::max(1, r.count), std::clamp(r.power, 0.0f, 1.0f));
            // The offset is multiplied on the right, so it turns about the start rotation's own
            // axes, and at f = 0 it leaves the start rotation.
            packQuat(quatOf(r.from) * math::euler(vec3Of(r.end) * f), out);
            return;
        }
        case Kind::Generic:
            if (r.valueType == TweenValueType::Quaternion) {
                packQuat(glm::slerp(quatOf(r.from), quatOf(r.to), e), out);
                return;
            }
            for (int k = 0; k < r.size; ++k) out[k] = r.from[k] + (r.to[k] - r.from[k]) * e;
            return;
        case Kind::MoveAxis:
            out[0] = r.from[0] + (r.to[0] - r.from[0]) * e;
            return;
        case Kind::Move:
        case Kind::Scale:
        case Kind::RotateEuler:
            for (int k = 0; k < 3; ++k) out[k] = r.from[k] + (r.to[k] - r.from[k]) * e;
            return;
        case Kind::Call:
            return;
    }
}

template <class F>
bool TweenEngine::callAccessor(std::size_t i, const char* what, F&& call) {
    // Raised here as well because setFrom and rewind can get this far with busy_ at zero. A kill
    // inside the accessor must not compact the arrays while i is in use.
    ++busy_;
    try {
        call();
    } catch (const std::exception& e) {
        --busy_;
        Log::error(std::string("[Tweens::update] a tween's ") + what +
                   " failed, the tween is killed: " + e.what());
        // The accessor may have ended its own tween before it threw. Marking it twice would raise
        // deadCount_ twice.
        if (!(hot_[i].flags & kDead)) markDead(i);
        return false;
    }
    --busy_;
    // Also false when the call succeeded but ended its own tween, so callers stop there.
    return !(hot_[i].flags & kDead);
}

bool TweenEngine::write(std::size_t i, const float* v) {
    const Hot& h = hot_[i];
    const Cold& r = cold_[i];
    Transform* t = h.transform;
    const bool local = h.flags & kLocal;
    switch (h.kind) {
        case Kind::Move:
        case Kind::Jump:
            if (local)
                t->setLocalPosition(vec3Of(v));
            else
                t->setPosition(vec3Of(v));
            return true;
        case Kind::MoveAxis: {
            // The position is read anew each time and only one component replaced, so tweens on
            // different axes of one transform can run together.
            Vector3 p = local ? t->localPosition() : t->position();
            p[r.axis] = v[0];
            if (local)
                t->setLocalPosition(p);
            else
                t->setPosition(p);
            return true;
        }
        case Kind::Rotate:
        case Kind::RotateQuat:
            if (local)
                t->setLocalRotation(quatOf(v));
            else
                t->setRotation(quatOf(v));
            return true;
        case Kind::RotateEuler:
            // The angles become a rotation only after interpolation, which is what preserves turns
            // of more than 360 degrees.
            if (local)
                t->setLocalRotation(math::euler(vec3Of(v)));
            else
                t->setRotation(math::euler(vec3Of(v)));
            return true;
        case Kind::Scale:
        case Kind::PunchScale:
            t->setLocalScale(vec3Of(v));
            return true;
        case Kind::PunchPosition:
            // Position and rotation punches work in local space whatever kLocal says, and read()
            // does the same.
            t->setLocalPosition(vec3Of(v));
            return true;
        case Kind::PunchRotation:
            t->setLocalRotation(quatOf(v));
            return true;
        case Kind::Generic: {
            TweenAccessor* a = slots_[r.slot].accessor.get();
            return callAccessor(i, "setter", [&] { a->set(v); });
        }
        case Kind::Call:
            return true;
    }
    return true;
}

// The counterpart of write(): for each kind, space and float layout must agree in both, or a tween
// would jump when it starts.
bool TweenEngine::read(std::size_t i, float* out) {
    const Hot& h = hot_[i];
    const Cold& r = cold_[i];
    const Transform* t = h.transform;
    const bool local = h.flags & kLocal;
    switch (h.kind) {
        case Kind::Move:
        case Kind::Jump:
            packVec3(local ? t->localPosition() : t->position(), out);
            return true;
        case Kind::MoveAxis:
            out[0] = (local ? t->localPosition() : t->position())[r.axis];
            return true;
        case Kind::Rotate:
        case Kind::RotateQuat:
            packQuat(local ? t->localRotation() : t->rotation(), out);
            return true;
        case Kind::RotateEuler:
            packVec3(local ? t->localEulerAngles() : t->eulerAngles(), out);
            return true;
        case Kind::Scale:
        case Kind::PunchScale:
            packVec3(t->localScale(), out);
            return true;
        case Kind::PunchPosition:
            packVec3(t->localPosition(), out);
            return true;
        case Kind::PunchRotation:
            packQuat(t->localRotation(), out);
            return true;
        case Kind::Generic: {
            TweenAccessor* a = slots_[r.slot].accessor.get();
            return callAccessor(i, "getter", [&] { a->get(out); });
        }
        case Kind::Call:
            return true;
    }
    return true;
}

// --- ends, kills, rewinds ---

void TweenEngine::finish(std::size_t i) {
    // Set before the callbacks, so that a callback completing this tween again finds nothing to
    // do.
    hot_[i].flags |= kComplete;
    // If a callback of this tween caused the completion, the new epoch tells the fire() around it
    // that the earlier run is over.
    ++cold_[i].epoch;
    if ((hot_[i].flags & kHasOnUpdate) && !fire(i, &Slot::onUpdate, kHasOnUpdate)) return;
    if (!fire(i, &Slot::onStepComplete, kHasOnStep)) return;
    if (!fire(i, &Slot::onComplete, kHasOnComplete)) return;
    if (!(hot_[i].flags & kKeepOnComplete)) {
        // Marked dead first, so that the handle already reads as inactive inside onKill and cannot
        // kill the tween a second time.
        markDead(i);
        fire(i, &Slot::onKill, kHasOnKill);
    }
}

void TweenEngine::completeAt(std::size_t i) {
    if (hot_[i].flags & (kDead | kComplete)) return;
    if (!(hot_[i].flags & kStarted)) {
        // Skips the rest of the delay; start() then takes the start values as they are now.
        cold_[i].delayElapsed = cold_[i].delay;
        if (!start(i)) return;
    }
    Hot& h = hot_[i];
    const std::int32_t loops = cold_[i].loops;
    // Jumps to the last cycle so that Yoyo ends on the proper side: with 2 loops the count becomes
    // 1, the cycle runs backward, and the tween ends on its start value. An endless tween ends
    // with its current cycle.
    if (loops >= 0) h.completedLoops = std::max(h.completedLoops, loops - 1);
    h.elapsed = h.duration;
    if (!applyAt(i, 1.0f)) return;
    ++hot_[i].completedLoops;
    finish(i);
}

void TweenEngine::killAt(std::size_t i, bool complete) {
    if (hot_[i].flags & kDead) return;
    if (complete) completeAt(i);
    // Completing may already have ended the tween and called onKill, which must not happen twice.
    if (hot_[i].flags & kDead) return;
    markDead(i);
    fire(i, &Slot::onKill, kHasOnKill);
}

void TweenEngine::rewindAt(std::size_t i, bool includeDelay) {
    Hot& h = hot_[i];
    Cold& c = cold_[i];
    if (h.flags & kDead) return;
    // With the delay to run again, the tween leaves the straight path until the delay is over.
    const std::uint16_t waiting = includeDelay && c.delay > 0 ? kWaiting : 0;
    if ((h.flags & kPaused) && !(h.flags & kComplete) && h.elapsed == 0 && h.completedLoops == 0) {
        // Already back at its start: writing the start value again would undo whatever changed the
        // value since (rewinding an object's tweens twice must not restore a stale scale).
        if (includeDelay) {
            // Only the delay starts over; the value is left alone.
            c.delayElapsed = 0;
            h.flags |= waiting;
        }
        return;
    }
    // Tells a callback in progress, through fire(), that the tween was rewound, so advance() does
    // not go on with the old cycle.
    ++c.epoch;
    // kStarted is kept, so the next run uses the same start and end values.
    h.flags = static_cast<std::uint16_t>((h.flags & ~(kComplete | kWaiting)) | kPaused | waiting);
    h.completedLoops = 0;
    h.elapsed = 0;
    // Without the delay, its clock is set as if it had fully run.
    c.delayElapsed = includeDelay ? 0.0f : c.delay;
    // Comes last because a setter may add tweens and leave h and c dangling. Before the start, the
    // line and end values are not worked out yet, so nothing is written.
    if ((h.flags & kStarted) && alive(i)) applyAt(i, 0.0f);
}

// The entry stays in place until compact(), but raising the generation cuts off its handles at
// once. Call this once per tween, since deadCount_ must match the number of dead entries.
void TweenEngine::markDead(std::size_t i) {
    hot_[i].flags |= kDead;
    ++cold_[i].epoch;
    ++slots_[cold_[i].slot].generation;
    ++deadCount_;
}

// Runs the callback that `which` selects, if its flag is set. The result says whether the caller
// may go on: it is false once the tween is dead or paused or its epoch has changed, even when no
// callback was stored.
bool TweenEngine::fire(std::size_t i, std::function<void()> Slot::*which, std::uint16_t hasFlag) {
    const std::uint32_t epoch = cold_[i].epoch;
    if (hot_[i].flags & hasFlag) {
        Slot& s = slots_[cold_[i].slot];
        // Moved out while it runs, so that the callback may replace itself or end its tween.
        std::function<void()> fn = std::move(s.*which);
        s.*which = nullptr;
        ++busy_;
        // A failing callback is logged and its tween goes on, unlike a failing getter or setter,
        // which ends the tween.
        try {
            fn();
        } catch (const std::exception& e) {
            Log::error(std::string("[Tweens::update] a tween callback failed: ") + e.what());
        }
        --busy_;
        // Put back unless the callback replaced or cleared itself meanwhile.
        if ((hot_[i].flags & hasFlag) && !(s.*which)) s.*which = std::move(fn);
    }
    return !(hot_[i].flags & (kDead | kPaused)) && cold_[i].epoch == epoch;
}

void TweenEngine::compact() {
    // Must run only while busy_ is zero, because it changes indices. Living entries keep their
    // order: with A, a dead B and C, C moves from index 2 to 1 and its slot is updated to match.
    std::size_t w = 0;
    for (std::size_t i = 0; i < hot_.size(); ++i) {
        if (hot_[i].flags & kDead) {
            Slot& s = slots_[cold_[i].slot];
            s.index = kNoIndex;
            // Liveness pointers, accessor and callbacks are released only here, not when the tween
            // is marked dead.
            s.keepAlive.reset();
            s.keepLinkAlive.reset();
            s.accessor.reset();
            s.onComplete = nullptr;
            s.onStepComplete = nullptr;
            s.onUpdate = nullptr;
            s.onKill = nullptr;
            freeSlots_.push_back(cold_[i].slot);
            continue;
        }
        if (w != i) {
            hot_[w] = hot_[i];
            cold_[w] = cold_[i];
        }
        slots_[cold_[w].slot].index = static_cast<std::uint32_t>(w);
        ++w;
    }
    hot_.resize(w);
    cold_.resize(w);
    deadCount_ = 0;
}

void TweenEngine::compactIfIdle() {
    // Waits until at least half the entries are dead: of 10 entries, 4 dead ones stay and 5 are
    // removed. A pass therefore visits at most twice as many entries as it removes.
    if (busy_ == 0 && deadCount_ > 0 && static_cast<std::size_t>(deadCount_) * 2 >= hot_.size())
        compact();
}

}  // namespace engine
