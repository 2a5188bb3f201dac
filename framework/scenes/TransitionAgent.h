#pragma once
// The transition screen on the overlay canvas: a full-screen cover image that the transitions
// animate, and a loading bar (with its background and a text) that shows while a scene loads.
// The bar mixes the real progress, heard as the broadcast "SceneLoadingProgress" (payload float
// 0..1), with small advances of its own; it never moves back and never passes 1, and a real
// progress of 0.5 or more fills it at once.
//
// A persistent singleton: its whole scene object (the overlay) survives the scene replacements it
// covers. The scene manager drives it.

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/core/Event.h"
#include "framework/core/SingletonDontDestroy.h"
#include "framework/scenes/FakeLoading.h"
#include "framework/scenes/ISceneTransition.h"

#include <functional>
#include <memory>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class TransitionAgent : public SingletonDontDestroy<TransitionAgent> {
public:
    static constexpr const char* SceneLoadingProgress = "SceneLoadingProgress";

    // Covers the screen with `transition`, shows or hides the bar, waits the transition's
    // waitForSecAfterTransitionIn, then calls `onTransitionComplete`.
    void transitionIn(const std::shared_ptr<ISceneTransition>& transition,
                      std::function<void()> onTransitionComplete);
    // Hides the bar, uncovers the screen with `transition`, then calls `onTransitionComplete`.
    void transitionOut(const std::shared_ptr<ISceneTransition>& transition,
                       std::function<void()> onTransitionComplete);

    [[nodiscard]] bool showingLoadingBar() const noexcept { return _showLoadingBar; }
    [[nodiscard]] const FakeLoading& fakeLoading() const noexcept { return _fakeLoading; }
    [[nodiscard]] FakeLoading& fakeLoading() noexcept { return _fakeLoading; }

    // Creation step: registers, and hides the cover and the bar.
    void awake() override;
    void onEnable() override;
    void onApplicationQuit() override;
    // The bar's own advance.
    void update() override;

    void onSceneLoadingProgress(engine::Object* sender, Event<float>& e);

    // Authored widgets.
    engine::Ref<engine::Image> _transitionImage;
    engine::Ref<engine::Image> _loadingBar;  // a horizontally filled image
    engine::Ref<engine::Image> _loadingBarBG;
    engine::Ref<engine::Text> _progressText;
    float _transitionTotalTime = 0;

    static void reflect(engine::TypeBuilder<TransitionAgent>& t);

private:
    void showBarWidgets(bool show);
    engine::Routine waitThen(float seconds, std::function<void()> fn);

    bool _showLoadingBar = false;
    FakeLoading _fakeLoading;
};

}  // namespace Telvo
