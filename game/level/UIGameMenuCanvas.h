#pragma once
// The level menu, on screen during play: the level title, the success and failure banners with
// their next and retry buttons, the joystick and the tutorial hint. When the level is complete it
// hands the view to the finish camera (the start camera, raised to 13), waits for the blend, plays
// the celebration effect found on that camera's object and shows the banner and the next button.

#include "engine/core/Ref.h"
#include "framework/core/Event.h"
#include "framework/ui/UIBaseMenuCanvas.h"
#include "game/ui/UIMenuType.h"

namespace engine {
template <class T>
class TypeBuilder;
class Button;
class Image;
class Object;
class SceneObject;
class Text;
class VirtualCamera;
}  // namespace engine

class LevelManager;

class UIGameMenuCanvas : public Telvo::UI::UIBaseMenuCanvas<UIMenuType> {
public:
    static constexpr int kFinishPriority = 13;

    UIGameMenuCanvas() : UIBaseMenuCanvas(UIMenuType::Game) {}

    void onEnable() override;
    void onDisable() override;
    void start() override { UIBaseMenuCanvas::start(); }

    void menuWillAppear() override {}
    void menuDidAppear() override {}
    void menuWillDisappear() override {}
    void menuDidDisappear() override {}

    // The title from the saved level, then hideImages().
    void refresh();
    // The level title alone, from the level as saved now (the developer panel changes it).
    void refreshTitle();
    // Hides both banners and both buttons.
    void hideImages();
    // Failure at once: hint and joystick go; the failure banner and the retry button come.
    void showFailure();
    // Success: the finish view at once; banner, next button and celebration after the blend.
    void showSuccess();

    // Bound to the buttons.
    void onNextAction();
    void onRetryAction();

    [[nodiscard]] engine::VirtualCamera* finishCamera() const noexcept { return finishCam.get(); }

    static void reflect(engine::TypeBuilder<UIGameMenuCanvas>& t);

private:
    void onLevelLoaded(engine::Object* sender, Telvo::Event<engine::Object*>& e);
    void onLevelCompleted(engine::Object* sender, Telvo::Event<engine::Object*>& e);
    void onLevelFailed(engine::Object* sender, Telvo::Event<engine::Object*>& e);
    void revealSuccess();

    engine::Ref<engine::Text> _levelText;
    engine::Ref<engine::Image> _levelFailure;
    engine::Ref<engine::Image> _levelSuccess;
    engine::Ref<engine::Button> _retryBtn;
    engine::Ref<engine::Button> _nextBtn;
    engine::Ref<engine::SceneObject> _joystick;
    engine::Ref<engine::SceneObject> _tutorial;
    engine::Ref<engine::VirtualCamera> finishCam;
    engine::Ref<LevelManager> _levelManager;
};
