#pragma once
// A transition screen: covers the screen with an image before a scene is replaced and uncovers
// it afterwards. Each of the two calls must call its completion callback exactly once; a
// transition that never does leaves the screen covered and the scene manager busy.

#include <functional>

namespace engine {
class Image;
}

namespace Telvo {

class ISceneTransition {
public:
    virtual ~ISceneTransition() = default;
    virtual void onTransitionIn(engine::Image* transitionImage,
                                std::function<void()> onTransitionComplete) = 0;
    virtual void onTransitionOut(engine::Image* transitionImage,
                                 std::function<void()> onTransitionComplete) = 0;

    // Seconds.
    [[nodiscard]] virtual float transitionInDuration() const = 0;
    virtual void setTransitionInDuration(float seconds) = 0;
    [[nodiscard]] virtual float transitionOutDuration() const = 0;
    virtual void setTransitionOutDuration(float seconds) = 0;
    [[nodiscard]] virtual float waitForSecAfterTransitionIn() const = 0;
    virtual void setWaitForSecAfterTransitionIn(float seconds) = 0;
    [[nodiscard]] virtual float waitForSecAfterTransitionOut() const = 0;
    virtual void setWaitForSecAfterTransitionOut(float seconds) = 0;

    // Whether the loading bar shows while the scene loads.
    [[nodiscard]] virtual bool showLoadingBar() const = 0;
};

}  // namespace Telvo
