/*
 * Supplies the duration half of ISceneTransition and leaves the animation to subclasses.
 * TransitionAgent calls the two animation hooks and reads the wait after the cover is in place.
 * Values are stored as given, without range checks.
 */
#pragma once
// Base of transitions: holds the four durations. Subclasses replace onTransitionIn,
// onTransitionOut and showLoadingBar; the versions here raise errors.

#include "framework/scenes/ISceneTransition.h"

namespace Telvo {

class SceneTransition : public ISceneTransition {
public:
    // The only constructor besides copy and move, so a subclass has to pass all four durations.
    SceneTransition(float transitionInDuration, float transitionOutDuration,
                    float waitForSecAfterTransitionIn, float waitForSecAfterTransitionOut);

    // An override must call onTransitionComplete when the cover is in place: TransitionAgent
    // continues the replacement from that callback. The image can be null when the agent has none
    // assigned.
    void onTransitionIn(engine::Image* transitionImage, std::function<void()> onTransitionComplete) override;
    void onTransitionOut(engine::Image* transitionImage, std::function<void()> onTransitionComplete) override;
    [[nodiscard]] bool showLoadingBar() const override;

    [[nodiscard]] float transitionInDuration() const override { return _transitionInDuration; }
    void setTransitionInDuration(float s) override { _transitionInDuration = s; }
    [[nodiscard]] float transitionOutDuration() const override { return _transitionOutDuration; }
    void setTransitionOutDuration(float s) override { _transitionOutDuration = s; }
    // Read by TransitionAgent once the cover is complete; zero or less means no wait.
    [[nodiscard]] float waitForSecAfterTransitionIn() const override { return _waitForSecAfterTransitionIn; }
    void setWaitForSecAfterTransitionIn(float s) override { _waitForSecAfterTransitionIn = s; }
    [[nodiscard]] float waitForSecAfterTransitionOut() const override {
        return _waitForSecAfterTransitionOut;
    }
    void setWaitForSecAfterTransitionOut(float s) override { _waitForSecAfterTransitionOut = s; }

private:
    float _transitionInDuration;
    float _transitionOutDuration;
    float _waitForSecAfterTransitionIn;
    float _waitForSecAfterTransitionOut;
};

}  // namespace Telvo
