/*
 * Counts frames of a held touch gesture to show or hide the panel, and lets the panel's controls
 * change the saved data. refresh() copies the data to the widgets and then saves the game, so a
 * change has to be made before it to be in that save. hidePanel() and resetSave() end in a reload
 * of the active scene.
 */
#include "game/level/ControlPanelController.h"

#include "game/level/UIGameMenuCanvas.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/MethodRegistry.h"
#include "engine/ui/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Toggle.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/flow/DataSO.h"

void ControlPanelController::start() {
    check3FingerCounter = check3FingerDuration;
    refresh();
    sceneObject().setActive(true);
    if (engine::SceneObject* p = panel.get()) p->setActive(false);
}

bool ControlPanelController::gestureHeld() {
    // A finger lifted this frame is no longer held.
    const float half = static_cast<float>(engine::Screen::height()) * 0.5f;
    int held = 0;
    for (const engine::Touch& t : engine::Input::touches()) {
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) continue;
        // One finger in the lower half cancels the whole gesture, however many are above it; at a
        // height of 1080, y 540 still counts as lower.
        if (t.position.y <= half) return false;
        ++held;
    }
    return held == kGestureFingers;
}

void ControlPanelController::update() {
    // The frames must be consecutive, since one frame without the gesture restores the full count.
    // With 60, the 60th held frame brings the counter to 0 and toggles the panel.
    if (gestureHeld())
        --check3FingerCounter;
    else
        check3FingerCounter = check3FingerDuration;
    if (check3FingerCounter > 0) return;
    // Fingers that stay down toggle the panel again after another full count. check3FingerDuration
    // has to be at least 1: at 0 the test above passes in each frame, fingers or not.
    check3FingerCounter = check3FingerDuration;
    if (engine::SceneObject* p = panel.get()) p->setActive(!p->activeSelf());
    refresh();
}

void ControlPanelController::refresh() {
    DataSO* d = data.get();
    if (engine::Text* t = levelText.get()) t->setText("Level: " + std::to_string(d ? d->level : 0));
    // Set without notifying, so that showing the stored value does not count as a press of the
    // toggle.
    if (engine::Toggle* t = skipAdstoggle.get(); t && d) t->setIsOnWithoutNotify(d->disableAds);
    if (Telvo::BaseDatabase* db = Telvo::BaseDatabase::instance()) db->saveGame();
}

void ControlPanelController::reloadActiveScene() {
    if (engine::Scene* s = engine::Scenes::activeScene()) engine::Scenes::load(s->name());
}

void ControlPanelController::hidePanel() {
    if (engine::SceneObject* p = panel.get()) p->setActive(false);
    reloadActiveScene();
}

// The menu gets refreshTitle() and not refresh(), which would hide the result images and buttons
// as well.
void ControlPanelController::increaseLevel(int level) {
    if (DataSO* d = data.get()) d->level += level;
    refresh();
    // The HUD's title shows the new level at once, not at the next load.
    if (auto* menu = engine::findObjectOfType<UIGameMenuCanvas>(true)) menu->refreshTitle();
}

void ControlPanelController::increaseGold(int) { refresh(); }

void ControlPanelController::setSkipAds(bool skipAds) {
    if (DataSO* d = data.get()) d->disableAds = skipAds;
}

void ControlPanelController::resetSave() {
    if (Telvo::BaseDatabase* db = Telvo::BaseDatabase::instance()) {
        // The reset is saved before the reload, so the scene starts again from the reset data.
        // Without a store the scene is still reloaded.
        db->reset();
        db->saveGame();
    } else {
        engine::Log::error("[ControlPanelController::resetSave] There is no save-data store in the loaded scenes.");
    }
    reloadActiveScene();
}

void ControlPanelController::reflect(engine::TypeBuilder<ControlPanelController>& t) {
    t.field("data", &ControlPanelController::data)
        .field("levelText", &ControlPanelController::levelText)
        .field("goldText", &ControlPanelController::goldText)
        .field("skipAdstoggle", &ControlPanelController::skipAdstoggle)
        .field("languageDropdown", &ControlPanelController::languageDropdown)
        .field("panel", &ControlPanelController::panel)
        .field("check3FingerDuration", &ControlPanelController::check3FingerDuration)
        .field("check3FingerCounter", &ControlPanelController::check3FingerCounter);
}

// Registered by name for callers that use the method registry; renaming a method means changing
// its entry here and the name they look up.
ENGINE_TYPE(ControlPanelController, engine::Component)
ENGINE_METHOD(ControlPanelController, hidePanel)
ENGINE_METHOD(ControlPanelController, increaseLevel)
ENGINE_METHOD(ControlPanelController, increaseGold)
ENGINE_METHOD(ControlPanelController, setSkipAds)
ENGINE_METHOD(ControlPanelController, resetSave)
ENGINE_METHOD(ControlPanelController, onRateUsPressed)
ENGINE_METHOD(ControlPanelController, onMechanicCompletePressed)
ENGINE_METHOD(ControlPanelController, onLevelCompletePressed)
ENGINE_METHOD(ControlPanelController, onLevelFailedPressed)
