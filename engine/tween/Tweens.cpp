/*
 * Turns each static tween call into a filled-in setup record and hands it to the tween engine of
 * the current runtime, which creates the tween and returns its handle. Transform tweens pass
 * through small helpers that share one base record, while values behind a getter and a setter
 * arrive through the generic path with their accessor. The calls that act on a target forward to
 * the same engine and pass back its count. No state is held here, so even the default ease lives
 * in the engine and belongs to one runtime.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Transform.h"
#include "engine/tween/TweenEngine.h"

#include <algorithm>

namespace engine {

namespace {

// Looked up afresh on each call, so a call follows whichever runtime is current at that moment. A
// cached reference would go on naming the engine of an earlier runtime.
TweenEngine& engineNow() { return Runtime::current().module<TweenEngine>(); }

using Kind = TweenEngine::Kind;

// Holds the transform by address, not by copy. Fields left alone keep the defaults of Setup:
// `target` stays null here, and the end value is four zeros until the caller writes it.
TweenEngine::Setup transformSetup(Kind kind, Transform& t, bool local, float duration) {
    TweenEngine::Setup s;
    s.kind = kind;
    s.transform = &t;
    s.local = local;
    s.duration = duration;
    return s;
}

Tween vectorTween(Kind kind, Transform& t, bool local, const Vector3& end, float duration) {
    TweenEngine::Setup s = transformSetup(kind, t, local, duration);
    s.end[0] = end.x, s.end[1] = end.y, s.end[2] = end.z;
    // The record owns its accessor through a unique_ptr, so it can't be copied and has to be moved
    // into the engine.
    return engineNow().add(std::move(s));
}

// The end value sits in the first float whatever the axis: doMoveZ to 5 gives axis 2 and end {5,
// 0, 0, 0}.
Tween axisTween(Transform& t, bool local, int axis, float end, float duration) {
    TweenEngine::Setup s = transformSetup(Kind::MoveAxis, t, local, duration);
    s.axis = axis;
    s.end[0] = end;
    return engineNow().add(std::move(s));
}

Tween jumpTween(Transform& t, bool local, const Vector3& end, float power, int jumps, float duration) {
    TweenEngine::Setup s = transformSetup(Kind::Jump, t, local, duration);
    s.end[0] = end.x, s.end[1] = end.y, s.end[2] = end.z;
    s.power = power;
    // At least one hop, so 0 or -2 jumps become 1.
    s.count = std::max(1, jumps);
    return engineNow().add(std::move(s));
}

Tween punchTween(Kind kind, Transform& t, const Vector3& punch, float duration, int vibrato,
                 float elasticity) {
    // Punches have no world-space form: `local` is fixed to true for all three kinds.
    TweenEngine::Setup s = transformSetup(kind, t, true, duration);
    s.end[0] = punch.x, s.end[1] = punch.y, s.end[2] = punch.z;
    // Out-of-range settings are corrected without an error: a vibrato of 0 becomes 1, an
    // elasticity of 1.5 becomes 1 and one of -0.2 becomes 0.
    s.count = std::max(1, vibrato);
    s.power = std::clamp(elasticity, 0.0f, 1.0f);
    return engineNow().add(std::move(s));
}

Tween quaternionTween(Transform& t, bool local, const Quaternion& q, float duration) {
    TweenEngine::Setup s = transformSetup(Kind::RotateQuat, t, local, duration);
    // Stored in the order x, y, z, w and passed on as given, without normalising. This is the one
    // transform helper that fills all four floats.
    s.end[0] = q.x, s.end[1] = q.y, s.end[2] = q.z, s.end[3] = q.w;
    return engineNow().add(std::move(s));
}

}  // namespace

Tween Tweens::doMove(Transform& t, const Vector3& end, float d) {
    return vectorTween(Kind::Move, t, false, end, d);
}
Tween Tweens::doMoveX(Transform& t, float end, float d) { return axisTween(t, false, 0, end, d); }
Tween Tweens::doMoveY(Transform& t, float end, float d) { return axisTween(t, false, 1, end, d); }
Tween Tweens::doMoveZ(Transform& t, float end, float d) { return axisTween(t, false, 2, end, d); }
Tween Tweens::doLocalMove(Transform& t, const Vector3& end, float d) {
    return vectorTween(Kind::Move, t, true, end, d);
}
Tween Tweens::doLocalMoveX(Transform& t, float end, float d) { return axisTween(t, true, 0, end, d); }
Tween Tweens::doLocalMoveY(Transform& t, float end, float d) { return axisTween(t, true, 1, end, d); }
Tween Tweens::doLocalMoveZ(Transform& t, float end, float d) { return axisTween(t, true, 2, end, d); }

Tween Tweens::doJump(Transform& t, const Vector3& end, float power, int jumps, float d) {
    return jumpTween(t, false, end, power, jumps, d);
}
Tween Tweens::doLocalJump(Transform& t, const Vector3& end, float power, int jumps, float d) {
    return jumpTween(t, true, end, power, jumps, d);
}

Tween Tweens::doRotate(Transform& t, const Vector3& euler, float d, RotateMode mode) {
    // The angles travel unconverted in either mode; only the kind tells the engine how to read
    // them.
    return vectorTween(mode == RotateMode::Euler ? Kind::RotateEuler : Kind::Rotate, t, false, euler, d);
}
Tween Tweens::doLocalRotate(Transform& t, const Vector3& euler, float d, RotateMode mode) {
    return vectorTween(mode == RotateMode::Euler ? Kind::RotateEuler : Kind::Rotate, t, true, euler, d);
}
Tween Tweens::doRotateQuaternion(Transform& t, const Quaternion& q, float d) {
    return quaternionTween(t, false, q, d);
}
Tween Tweens::doLocalRotateQuaternion(Transform& t, const Quaternion& q, float d) {
    return quaternionTween(t, true, q, d);
}

Tween Tweens::doScale(Transform& t, const Vector3& end, float d) {
    return vectorTween(Kind::Scale, t, true, end, d);
}
Tween Tweens::doScale(Transform& t, float end, float d) {
    // Wrapped in a Vector3 so that both overloads create the same kind of tween.
    return vectorTween(Kind::Scale, t, true, Vector3(end), d);
}

Tween Tweens::doPunchPosition(Transform& t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return punchTween(Kind::PunchPosition, t, punch, d, vibrato, elasticity);
}
Tween Tweens::doPunchScale(Transform& t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return punchTween(Kind::PunchScale, t, punch, d, vibrato, elasticity);
}
Tween Tweens::doPunchRotation(Transform& t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return punchTween(Kind::PunchRotation, t, punch, d, vibrato, elasticity);
}

// Takes ownership of the accessor. A null `target` is allowed and leaves the tween without one.
Tween Tweens::addGeneric(std::unique_ptr<TweenAccessor> accessor, TweenValueType type, const float* end,
                         float duration, Object* target) {
    TweenEngine::Setup s;
    s.kind = Kind::Generic;
    s.valueType = type;
    s.accessor = std::move(accessor);
    s.target = target;
    s.duration = duration;
    // Four floats are read whatever the value type, so `end` must point to at least four. The `to`
    // template meets this with a zero-filled array: a float of 0.5 arrives as {0.5, 0, 0, 0}.
    std::copy(end, end + 4, s.end);
    return engineNow().add(std::move(s));
}

Tween Tweens::toAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                      float duration, Object* target) {
    // Must be tested before the wrapping below: the lambdas are never empty, so the same test
    // inside `to` would pass even with an empty getter or setter.
    if (!getter || !setter)
        throw std::logic_error("[Tweens::toAlpha] the getter and the setter must both be set");
    auto get = [getter] { return getter().a; };
    // Reads the colour again at each write, so changes made to the other channels meanwhile
    // survive. Writing 0.25 over (1, 0, 0, 0.5) sets (1, 0, 0, 0.25). The getter therefore has to
    // stay callable for as long as the tween writes, not just at its start; both lambdas hold
    // their own copy of it.
    auto set = [getter, setter](float a) {
        Color c = getter();
        c.a = a;
        setter(c);
    };
    return to<float>(std::move(get), std::move(set), endAlpha, duration, target);
}

Tween Tweens::delayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
    // Checked here, so that an empty function throws at the caller and not later, when the delay
    // has run out.
    if (!fn) throw std::logic_error("[Tweens::delayedCall] the function to call must be set");
    TweenEngine::Setup s;
    s.kind = Kind::Call;
    s.call = std::move(fn);
    s.ignoreTimeScale = ignoreTimeScale;
    Tween t = engineNow().add(std::move(s));
    // The setup record has no delay field, so the wait is set through the handle once the tween
    // exists. The duration stays 0: the whole wait is delay.
    t.setDelay(delay);
    return t;
}

int Tweens::kill(const Object& target, bool complete) { return engineNow().kill(target, complete); }
int Tweens::complete(const Object& target) { return engineNow().complete(target); }
int Tweens::rewind(const Object& target, bool includeDelay) {
    return engineNow().rewind(target, includeDelay);
}
int Tweens::restart(const Object& target, bool includeDelay) {
    return engineNow().restart(target, includeDelay);
}
int Tweens::pause(const Object& target) { return engineNow().pause(target); }
int Tweens::play(const Object& target) { return engineNow().play(target); }
// Asks for playing tweens only, so a target whose tweens are all paused gives false, although
// activeCount still includes them.
bool Tweens::isTweening(const Object& target) { return engineNow().countOf(target, true) > 0; }
int Tweens::killAll(bool complete) { return engineNow().killAll(complete); }
int Tweens::activeCount() { return engineNow().activeCount(); }
Ease Tweens::defaultEase() { return engineNow().defaultEase; }
// Changes the current runtime's engine only; another runtime keeps its own default.
void Tweens::setDefaultEase(Ease ease) { engineNow().defaultEase = ease; }

}  // namespace engine
