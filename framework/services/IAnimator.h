#pragma once
// What game objects ask of an animation player, so that playing, pausing, resetting and tuning
// read the same everywhere (AnimatorComponent wraps the engine's animator).

#include <string>

namespace Telvo {

class IAnimator {
public:
    virtual ~IAnimator() = default;
    virtual void playAnimation(const std::string& animationName) = 0;
    virtual void playAnimation(int animationHash) = 0;
    virtual void playBlendingAnimation(const std::string& animationName, float normalizedTransitionDuration = 0.25f,
                                       int layer = -1, float normalizedTimeOffset = 0,
                                       float normalizedTransitionTime = 0) = 0;
    virtual void pauseAnimation() = 0;
    virtual void resumeAnimation() = 0;
    virtual void stopAnimation() = 0;
    virtual void resetAnimation() = 0;
    virtual void changeSpeedMultiplier(float value) = 0;
    virtual void changeOffset(float value) = 0;
    virtual void changeParameter(const std::string& parameterName, float value) = 0;
    virtual void changeParameter(const std::string& parameterName, int value) = 0;
    virtual void changeParameter(const std::string& parameterName, bool value) = 0;
};

}  // namespace Telvo
