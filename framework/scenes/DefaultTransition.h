#pragma once
// The default transition: fades the cover image in and out (at once with the durations of 0 it
// starts with) and shows the loading bar.
//
//   auto fade = DefaultTransition::defaultTransition();
//   fade->setTransitionInDuration(0.3f);
//   SceneManager::instance()->pushScene("Level2", fade, true);

#include "framework/scenes/SceneTransition.h"

#include <memory>

namespace Telvo {

class DefaultTransition : public SceneTransition {
public:
    DefaultTransition();

    // A new transition on every call.
    [[nodiscard]] static std::shared_ptr<DefaultTransition> defaultTransition();

    void onTransitionIn(engine::Image* transitionImage, std::function<void()> onTransitionComplete) override;
    void onTransitionOut(engine::Image* transitionImage, std::function<void()> onTransitionComplete) override;
    [[nodiscard]] bool showLoadingBar() const override { return true; }

private:
    static void fade(engine::Image* image, float alpha, float duration, std::function<void()> done);
};

}  // namespace Telvo
