/*
 * Switches the level's menu between play, failure and success as the level events arrive. Loading
 * a level refreshes the title and hides the results; a failure shows its image and the retry
 * button at once. A success first turns to the finish camera and shows its image when the blend
 * time has passed, so finishCam carries the camera from showSuccess() to revealSuccess(). The two
 * button handlers pass the choice on to GameManager.
 */
#include "game/level/UIGameMenuCanvas.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/MethodRegistry.h"
#include "engine/ui/Text.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"

#include <functional>
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StartCam.h"

using Telvo::TelvoExtensions;

namespace {

// Switches the whole object, not just the component; a reference that is not set is skipped.
void setActive(engine::Component* c, bool on) {
    if (c) c->sceneObject().setActive(on);
}

// The routine belongs to the menu, so `then` never outlives it.
engine::Routine afterBlend(float seconds, std::function<void()> then) {
    co_await engine::seconds(seconds);
    then();
}

}  // namespace

void UIGameMenuCanvas::onEnable() {
    TelvoExtensions::addListener<&UIGameMenuCanvas::onLevelLoaded>(*this, Events::LEVEL_LOADED);
    TelvoExtensions::addListener<&UIGameMenuCanvas::onLevelCompleted>(*this, Events::LEVEL_COMPLETED);
    TelvoExtensions::addListener<&UIGameMenuCanvas::onLevelFailed>(*this, Events::LEVEL_FAILED);
}

// Mirrors onEnable(): each listener added there has to be removed here with the same handler and
// event.
void UIGameMenuCanvas::onDisable() {
    TelvoExtensions::removeListener<&UIGameMenuCanvas::onLevelLoaded>(*this, Events::LEVEL_LOADED);
    TelvoExtensions::removeListener<&UIGameMenuCanvas::onLevelCompleted>(*this, Events::LEVEL_COMPLETED);
    TelvoExtensions::removeListener<&UIGameMenuCanvas::onLevelFailed>(*this, Events::LEVEL_FAILED);
}

void UIGameMenuCanvas::onLevelLoaded(engine::Object*, Telvo::Event<engine::Object*>&) { refresh(); }
void UIGameMenuCanvas::onLevelCompleted(engine::Object*, Telvo::Event<engine::Object*>&) { showSuccess(); }
void UIGameMenuCanvas::onLevelFailed(engine::Object*, Telvo::Event<engine::Object*>&) { showFailure(); }

void UIGameMenuCanvas::refresh() {
    refreshTitle();
    hideImages();
}

void UIGameMenuCanvas::refreshTitle() {
    // Looked up again at each refresh, so the title follows the LevelManager in place now; without
    // one it shows level 0.
    _levelManager.reset(LevelManager::instance());
    if (engine::Text* t = _levelText.get())
        t->setText("Level " + std::to_string(_levelManager ? _levelManager->level() : 0));
}

void UIGameMenuCanvas::hideImages() {
    setActive(_levelFailure.get(), false);
    setActive(_levelSuccess.get(), false);
    setActive(_retryBtn.get(), false);
    setActive(_nextBtn.get(), false);
}

// Sets both images and both buttons, so the result does not depend on what was shown before.
void UIGameMenuCanvas::showFailure() {
    if (auto* o = _tutorial.get()) o->setActive(false);
    if (auto* o = _joystick.get()) o->setActive(false);
    setActive(_levelFailure.get(), true);
    setActive(_levelSuccess.get(), false);
    setActive(_retryBtn.get(), true);
    setActive(_nextBtn.get(), false);
}

void UIGameMenuCanvas::showSuccess() {
    StartCam* cam = engine::findObjectOfType<StartCam>();
    finishCam.reset(cam ? cam->virtualCamera() : nullptr);
    // A missing start camera costs only the camera move and its effect: the success image and
    // button still appear.
    if (engine::VirtualCamera* v = finishCam.get()) v->setPriority(kFinishPriority);
    else engine::Log::warning("[UIGameMenuCanvas::showSuccess] the scene has no start camera to show the finish view with.");
    const engine::CameraBrain* brain = StartCam::mainBrain();
    // The wait is the main camera's default blend time: with 2 s, the image and the next button
    // appear 2 s later. Without a brain it is 0.
    const float wait = brain ? brain->defaultBlend.time : 0.0f;
    startRoutine(afterBlend(wait, [this] { revealSuccess(); }));
    // Hidden here and not in revealSuccess(), so the controls do not wait for the blend to end.
    if (auto* o = _tutorial.get()) o->setActive(false);
    if (auto* o = _joystick.get()) o->setActive(false);
}

void UIGameMenuCanvas::revealSuccess() {
    // Without a camera, or a particle system under it, only the effect is left out.
    if (engine::VirtualCamera* v = finishCam.get())
        if (auto* effect = v->sceneObject().getComponentInChildren<engine::ParticleSystem>(true)) effect->play();
    setActive(_levelFailure.get(), false);
    setActive(_levelSuccess.get(), true);
    setActive(_retryBtn.get(), false);
    setActive(_nextBtn.get(), true);
}

void UIGameMenuCanvas::onNextAction() {
    if (GameManager* gm = GameManager::instance()) gm->nextLevel();
}

void UIGameMenuCanvas::onRetryAction() {
    if (GameManager* gm = GameManager::instance()) gm->retryLevel();
}

void UIGameMenuCanvas::reflect(engine::TypeBuilder<UIGameMenuCanvas>& t) {
    reflectFields(t);
    t.field("_levelText", &UIGameMenuCanvas::_levelText)
        .field("_levelFailure", &UIGameMenuCanvas::_levelFailure)
        .field("_levelSuccess", &UIGameMenuCanvas::_levelSuccess)
        .field("_retryBtn", &UIGameMenuCanvas::_retryBtn)
        .field("_nextBtn", &UIGameMenuCanvas::_nextBtn)
        .field("_joystick", &UIGameMenuCanvas::_joystick)
        .field("_tutorial", &UIGameMenuCanvas::_tutorial)
        .field("finishCam", &UIGameMenuCanvas::finishCam)
        .field("_levelManager", &UIGameMenuCanvas::_levelManager);
}

// refresh is registered too, so the title and images can be reset by name as well as by
// LEVEL_LOADED.
ENGINE_TYPE(UIGameMenuCanvas, engine::Component)
ENGINE_METHOD(UIGameMenuCanvas, onNextAction)
ENGINE_METHOD(UIGameMenuCanvas, onRetryAction)
ENGINE_METHOD(UIGameMenuCanvas, refresh)
