/*
 * Forwards animation calls to one engine animator, using that animator's enabled flag as the pause
 * switch. Playing, resuming and resetting enable it; pausing and stopping disable it, as does
 * disabling this component. The play methods record the state's hash, which resetAnimation later
 * replays from the start. Apart from onEnable and onDisable, the control methods reach the
 * animator through anim(), so calling them before one is set throws.
 */
#include "framework/services/AnimatorComponent.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Animator.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Telvo {

// `method` is the public method's name, used only in the error text. The owner is checked first
// because a detached component has no scene object to name.
engine::Animator& AnimatorComponent::anim(const char* method) const {
    engine::Animator* a = _animator.get();
    if (!a)
        throw std::logic_error(fmt::format(
            "[AnimatorComponent::{0}] no animator is set on {1}; set _animator in the scene or call setAnimator",
            method, ownerOrNull() ? sceneObject().name() : std::string("(detached)")));
    return *a;
}

// Only reports; the caller goes on to apply its change. It looks the animator up through anim(),
// so a missing one throws here before anything is logged.
void AnimatorComponent::logIfInactive(const char* method) const {
    engine::Animator& a = anim(method);
    if (!a.sceneObject().activeInHierarchy())
        engine::Log::info(fmt::format("[AnimatorComponent::{0}] {1} is not active in the hierarchy", method,
                                      a.sceneObject().name()));
}

void AnimatorComponent::onEnable() {
    // Tolerates a missing animator, unlike the control methods, so a component can be enabled
    // before setAnimator is called.
    if (engine::Animator* a = _animator.get()) a->setEnabled(true);
}

void AnimatorComponent::onDisable() {
    if (engine::Animator* a = _animator.get()) a->setEnabled(false);
}

void AnimatorComponent::playAnimation(const std::string& animationName) {
    playAnimation(engine::Animator::stringToHash(animationName));
}

void AnimatorComponent::playAnimation(int animationHash) {
    engine::Animator& a = anim("playAnimation");
    // An earlier pause or stop may have left the animator disabled, and it has to run for the new
    // state to play.
    a.setEnabled(true);
    _currentAnimationHash = animationHash;
    a.play(animationHash);
}

void AnimatorComponent::playBlendingAnimation(const std::string& animationName, float normalizedTransitionDuration,
                                              int layer, float normalizedTimeOffset, float normalizedTransitionTime) {
    engine::Animator& a = anim("playBlendingAnimation");
    // Records the state being blended to, not the one being left, so a reset during the blend goes
    // to the target.
    _currentAnimationHash = engine::Animator::stringToHash(animationName);
    a.setEnabled(true);
    a.crossFade(_currentAnimationHash, normalizedTransitionDuration, layer, normalizedTimeOffset,
                normalizedTransitionTime);
}

void AnimatorComponent::setTrigger(const std::string& triggerName) {
    setTrigger(engine::Animator::stringToHash(triggerName));
}

void AnimatorComponent::setTrigger(int triggerID) {
    engine::Animator& a = anim("setTrigger");
    // -1 means no trigger has been set yet. After setTrigger(7), setTrigger(9) first resets 7 and
    // then sets 9, so a 7 that was not consumed cannot fire later.
    if (_previousTriggerHash != -1) a.resetTrigger(_previousTriggerHash);
    _previousTriggerHash = triggerID;
    // Skips a trigger that already reads as set.
    if (!a.getBool(triggerID)) a.setTrigger(triggerID);
}

void AnimatorComponent::pauseAnimation() { anim("pauseAnimation").setEnabled(false); }

void AnimatorComponent::resumeAnimation() { anim("resumeAnimation").setEnabled(true); }

void AnimatorComponent::resetAnimation() {
    logIfInactive("resetAnimation");
    engine::Animator& a = anim("resetAnimation");
    a.setEnabled(true);
    // Restarts the recorded state at normalized time 0. The hash is still 0 if nothing has been
    // played through this component.
    a.play(_currentAnimationHash, kAllLayers, 0.0f);
}

void AnimatorComponent::stopAnimation() {
    // Has to come first: resetAnimation enables the animator, so disabling it before the reset
    // would leave it running.
    resetAnimation();
    anim("stopAnimation").setEnabled(false);
}

void AnimatorComponent::changeSpeedMultiplier(float value) {
    _animationSpeed = value;
    logIfInactive("changeSpeedMultiplier");
    anim("changeSpeedMultiplier").setFloat(kSpeedMultiplier, value);
}

void AnimatorComponent::changeOffset(float value) {
    logIfInactive("changeOffset");
    // Stored after logIfInactive, which throws when there is no animator, so a failed call leaves
    // the old offset.
    _cycleOffset = value;
    anim("changeOffset").setFloat(kCycleOffset, value);
}

// The overload follows the argument's type: 1.0f sets a float, 1 an integer and true a bool. A
// plain double such as 1.5 is ambiguous between them and does not compile.
void AnimatorComponent::changeParameter(const std::string& parameterName, float value) {
    logIfInactive("changeParameter");
    anim("changeParameter").setFloat(parameterName, value);
}

void AnimatorComponent::changeParameter(int parameterID, float value) {
    logIfInactive("changeParameter");
    anim("changeParameter").setFloat(parameterID, value);
}

void AnimatorComponent::changeParameter(const std::string& parameterName, int value) {
    logIfInactive("changeParameter");
    anim("changeParameter").setInteger(parameterName, value);
}

void AnimatorComponent::changeParameter(const std::string& parameterName, bool value) {
    logIfInactive("changeParameter");
    anim("changeParameter").setBool(parameterName, value);
}

void AnimatorComponent::setBool(const std::string& stateName, bool value) { anim("setBool").setBool(stateName, value); }

void AnimatorComponent::reflect(engine::TypeBuilder<AnimatorComponent>& t) {
    // The animation and trigger hashes are not registered as fields; they are run-time state that
    // starts at 0 and -1.
    t.field("_animator", &AnimatorComponent::_animator)
        .field("_animationSpeed", &AnimatorComponent::_animationSpeed)
        .field("_cycleOffset", &AnimatorComponent::_cycleOffset);
}

ENGINE_TYPE(AnimatorComponent, engine::Component)

}  // namespace Telvo
