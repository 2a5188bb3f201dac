#pragma once
// The hidden developer panel: holding three fingers on the upper half of the screen for
// check3FingerDuration frames shows or hides it. It shows the saved level and offers buttons that
// raise the level, reset the save data or reload the scene. Every toggle and refresh saves.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class Dropdown;
class SceneObject;
class Text;
class Toggle;
}  // namespace engine

class DataSO;

class ControlPanelController : public engine::Component {
public:
    static constexpr int kGestureFingers = 3;

    engine::Ref<DataSO> data;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> goldText;
    engine::Ref<engine::Toggle> skipAdstoggle;
    engine::Ref<engine::Dropdown> languageDropdown;
    engine::Ref<engine::SceneObject> panel;
    std::int32_t check3FingerDuration = 60;
    std::int32_t check3FingerCounter = 0;

    void start() override;
    void update() override;

    // Hides the panel and reloads the active scene by its name.
    void hidePanel();
    void increaseLevel(int level);
    // Refreshes only: the coin balance is not changed.
    void increaseGold(int gold);
    // Not saved until the next refresh.
    void setSkipAds(bool skipAds);
    // Resets and saves all save data, then reloads the active scene.
    void resetSave();
    void onRateUsPressed() {}
    void onMechanicCompletePressed() {}
    void onLevelCompletePressed() {}
    void onLevelFailedPressed() {}

    // Exactly three fingers held (not lifting this frame), all in the upper half of the screen.
    [[nodiscard]] static bool gestureHeld();

    static void reflect(engine::TypeBuilder<ControlPanelController>& t);

private:
    void refresh();
    static void reloadActiveScene();
};
