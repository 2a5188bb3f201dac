#pragma once
// The tweening facility: tweens of transforms and of any value behind a getter and a setter,
// and delayed calls. Tweens advance once per frame after the routines, in scaled time unless
// setUpdate(true); each call returns a Tween handle for chaining settings and callbacks.
//
//   Tweens::doLocalJump(piece, slot, 5.0f, 1, 0.5f).setEase(stackEase).onComplete([&] { ... });
//   Tweens::to([&] { return mat.color; }, [&](Color c) { mat.color = c; }, Color::red(), 0.5f, &mat)
//       .setLoops(-1, LoopType::Yoyo).setEase(Ease::Linear);
//   Tweens::delayedCall(0, [&] { menu.menuDidAppear(); }, true);
//
// Transform tweens take the transform as their target; a tween given a target ends, without
// touching it and without callbacks, once the target is destroyed (likewise for an owner given
// with Tween::setLink). Every tween starts with the
// default ease (OutQuad unless changed with setDefaultEase). All calls use the current runtime.

#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace engine {

class Object;
class Transform;
class TweenEngine;

class Tweens {
public:
    // --- moves (end position; relative: an offset) ---
    static Tween doMove(Transform& t, const Vector3& end, float duration);
    static Tween doMoveX(Transform& t, float end, float duration);
    static Tween doMoveY(Transform& t, float end, float duration);
    static Tween doMoveZ(Transform& t, float end, float duration);
    static Tween doLocalMove(Transform& t, const Vector3& end, float duration);
    static Tween doLocalMoveX(Transform& t, float end, float duration);
    static Tween doLocalMoveY(Transform& t, float end, float duration);
    static Tween doLocalMoveZ(Transform& t, float end, float duration);

    // --- jumps: to `end` in `numJumps` hops of height `jumpPower` (world units above the straight
    // line from the start), landing exactly on `end` ---
    static Tween doJump(Transform& t, const Vector3& end, float jumpPower, int numJumps, float duration);
    static Tween doLocalJump(Transform& t, const Vector3& end, float jumpPower, int numJumps, float duration);

    // --- rotations: Euler angles in degrees, or a quaternion; by the shortest way unless mode is
    // RotateMode::Euler ---
    static Tween doRotate(Transform& t, const Vector3& eulerDegrees, float duration,
                          RotateMode mode = RotateMode::Shortest);
    static Tween doLocalRotate(Transform& t, const Vector3& eulerDegrees, float duration,
                               RotateMode mode = RotateMode::Shortest);
    static Tween doRotateQuaternion(Transform& t, const Quaternion& end, float duration);
    static Tween doLocalRotateQuaternion(Transform& t, const Quaternion& end, float duration);

    // --- local scale ---
    static Tween doScale(Transform& t, const Vector3& end, float duration);
    static Tween doScale(Transform& t, float uniformEnd, float duration);

    // --- punches: away from the start by `punch` and back, in `vibrato` oscillations that die away;
    // `elasticity` 0..1 is how far the swings go past the start the other way (1: as far as the
    // punch). Local position, local scale, local rotation (punch in Euler degrees). They end
    // exactly on the start value. ---
    static Tween doPunchPosition(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                                 float elasticity = 1.0f);
    static Tween doPunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                              float elasticity = 1.0f);
    static Tween doPunchRotation(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                                 float elasticity = 1.0f);

    // --- any value: float, Vector2, Vector3, Vector4, Color (all four channels) or Quaternion
    // (shortest way). The getter is read when the tween starts. With a `target` the tween ends with
    // it and is reached by kill / rewind of that target (pass the material, image or group). ---
    template <Tweenable T>
    static Tween to(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, const T& end, float duration,
                    Object* target = nullptr) {
        if (!getter || !setter)
            throw std::logic_error("[Tweens::to] the getter and the setter must both be set");
        float packed[4] = {0, 0, 0, 0};
        TweenValueTraits<T>::pack(end, packed);
        return addGeneric(std::make_unique<TypedTweenAccessor<T>>(std::move(getter), std::move(setter)),
                          TweenValueTraits<T>::kType, packed, duration, target);
    }
    // The same with callables kept as they are (lambdas): the per-frame write calls the setter
    // without a std::function between.
    template <Tweenable T, class Getter, class Setter>
        requires(std::is_invocable_r_v<T, Getter&> && std::is_invocable_v<Setter&, T> &&
                 !std::is_same_v<std::decay_t<Getter>, std::function<T()>> &&
                 !std::is_same_v<std::decay_t<Setter>, std::function<void(T)>>)
    static Tween to(Getter getter, Setter setter, const T& end, float duration,
                    Object* target = nullptr) {
        float packed[4] = {0, 0, 0, 0};
        TweenValueTraits<T>::pack(end, packed);
        return addGeneric(std::make_unique<CallableTweenAccessor<T, Getter, Setter>>(std::move(getter), std::move(setter)),
                          TweenValueTraits<T>::kType, packed, duration, target);
    }
    // Only the alpha of a colour (the other channels are left as they are at each step).
    static Tween toAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                         float duration, Object* target = nullptr);

    // --- delayed calls: `fn` runs once `delay` seconds have passed; a delay of 0 runs it in the
    // next tween update. Link it to its owner with setLink to drop it if the owner goes. ---
    static Tween delayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = false);

    // --- by target (a scene object also reaches the tweens of its transform); each returns the
    // number of tweens affected ---
    static int kill(const Object& target, bool complete = false);
    static int complete(const Object& target);
    // Every tween of the target back to its start value, paused.
    static int rewind(const Object& target, bool includeDelay = true);
    static int restart(const Object& target, bool includeDelay = true);
    static int pause(const Object& target);
    static int play(const Object& target);
    [[nodiscard]] static bool isTweening(const Object& target);
    // Every tween and delayed call of the current runtime.
    static int killAll(bool complete = false);
    [[nodiscard]] static int activeCount();

    [[nodiscard]] static Ease defaultEase();
    static void setDefaultEase(Ease ease);

private:
    static Tween addGeneric(std::unique_ptr<TweenAccessor> accessor, TweenValueType type, const float* end,
                            float duration, Object* target);
};

}  // namespace engine
