#pragma once
// IAnimator over one engine animator. Remembers the state played last (resetAnimation() and
// stopAnimation() put it back to its start) and the trigger set last (a new trigger cancels it, so
// at most one is pending). Changing parameters or resetting while the animator's object is inactive
// is allowed and logged. The animation controllers used with it declare two float parameters,
// "speedMultiplier" (the state speed) and "cycleOffset".

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "framework/services/IAnimator.h"

#include <cstdint>

namespace engine {
class Animator;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Telvo {

class AnimatorComponent : public engine::Component, public IAnimator {
public:
    static constexpr int kAllLayers = -1;
    static constexpr const char* kSpeedMultiplier = "speedMultiplier";
    static constexpr const char* kCycleOffset = "cycleOffset";

    engine::Ref<engine::Animator> _animator;
    float _animationSpeed = 0;
    float _cycleOffset = 0;
    std::int32_t _currentAnimationHash = 0;
    std::int32_t _previousTriggerHash = -1;

    [[nodiscard]] engine::Animator* animator() const noexcept { return _animator.get(); }
    void setAnimator(engine::Animator* a) noexcept { _animator = a; }

    void playAnimation(const std::string& animationName) override;
    void playAnimation(int animationHash) override;
    void playBlendingAnimation(const std::string& animationName, float normalizedTransitionDuration = 0.25f,
                               int layer = -1, float normalizedTimeOffset = 0,
                               float normalizedTransitionTime = 0) override;
    void pauseAnimation() override;
    void resumeAnimation() override;
    void stopAnimation() override;
    void resetAnimation() override;
    void changeSpeedMultiplier(float value) override;
    void changeOffset(float value) override;
    void changeParameter(const std::string& parameterName, float value) override;
    void changeParameter(const std::string& parameterName, int value) override;
    void changeParameter(const std::string& parameterName, bool value) override;
    void changeParameter(int parameterID, float value);

    void setTrigger(const std::string& triggerName);
    void setTrigger(int triggerID);
    // A bool parameter, without the inactive-object log.
    void setBool(const std::string& stateName, bool value);

    void onEnable() override;
    void onDisable() override;

    static void reflect(engine::TypeBuilder<AnimatorComponent>& t);

private:
    // The wrapped animator; a missing one is a scene error named here.
    engine::Animator& anim(const char* method) const;
    void logIfInactive(const char* method) const;
};

}  // namespace Telvo
