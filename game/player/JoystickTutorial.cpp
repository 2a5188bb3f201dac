/*
 * Fades a hint in and out and moves its hand while it is shown. show() and hide() each start a
 * tween on the same canvas group, and the tween's completion, not the call, changes the state.
 * update() moves the hand, counts down the minimum display time and calls hide() once a press is
 * allowed to dismiss the hint.
 */
#include "game/player/JoystickTutorial.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

void JoystickTutorial::awake() {
    state = JoystickTutorialState::CLOSED;
    sceneObject().setActive(false);
}

// Tests for a held pointer, not a new press, so a finger already down when the minimum time runs
// out dismisses the hint at once.
bool JoystickTutorial::primaryPointerHeld() {
    return engine::Input::touchCount() > 0 || engine::Input::getMouseButton(0);
}

void JoystickTutorial::show() {
    engine::CanvasGroup* group = canvasGroup.get();
    // Stops a fade-out in progress, whose completion would otherwise deactivate the object just
    // shown.
    if (group) engine::Tweens::kill(*group);
    sceneObject().setActive(true);
    if (!group) return;
    group->alpha = 0;
    // The callback holds a Ref instead of this, so it can tell when the component is gone and do
    // nothing.
    const engine::Ref<JoystickTutorial> self(this);
    engine::Tweens::to<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f,
                              kFadeSeconds, group)
        .onComplete([self] {
            if (!self) return;
            // The minimum time starts when the fade-in ends, so the fade itself does not use it
            // up.
            self->minShowCounter = self->minShowDuration;
            self->state = JoystickTutorialState::ACTIVE;
        });
}

void JoystickTutorial::hide() {
    engine::CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    // Just one tween may drive alpha; the new fade starts from whatever alpha the old one had
    // reached.
    engine::Tweens::kill(*group);
    const engine::Ref<JoystickTutorial> self(this);
    engine::Tweens::to<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f,
                              kFadeSeconds, group)
        .onComplete([self] {
            if (!self) return;
            // The object is switched off after the fade, since doing so earlier would cut the fade
            // from view.
            self->sceneObject().setActive(false);
            self->state = JoystickTutorialState::CLOSED;
        });
}

void JoystickTutorial::update() {
    if (hand) {
        const float t = engine::Time::time();
        const engine::Vector2 size = background ? background->rect().size() : engine::Vector2(0);
        // The vertical sine runs at twice the horizontal rate, which draws the eight. With a
        // background 400 wide and an area of 0.5, x runs from -100 to 100; without a background
        // the hand stays at the centre.
        hand->setLocalPosition({handMovementArea * size.x * 0.5f * std::sin(t * handSpeed),
                                handMovementArea * size.y * 0.5f * std::sin(2 * t * handSpeed), 0});
    }
    minShowCounter -= engine::Time::deltaTime();
    // The counter keeps falling below zero, so the state check is also needed: it holds off
    // presses until the fade-in has completed.
    if (minShowCounter <= 0 && state == JoystickTutorialState::ACTIVE && primaryPointerHeld()) hide();
}

void JoystickTutorial::reflect(engine::TypeBuilder<JoystickTutorial>& t) {
    t.field("background", &JoystickTutorial::background)
        .field("hand", &JoystickTutorial::hand)
        .field("minShowDuration", &JoystickTutorial::minShowDuration)
        .field("handSpeed", &JoystickTutorial::handSpeed)
        .field("handMovementArea", &JoystickTutorial::handMovementArea)
        .field("canvasGroup", &JoystickTutorial::canvasGroup)
        .field("minShowCounter", &JoystickTutorial::minShowCounter)
        .field("state", &JoystickTutorial::state);
}

ENGINE_TYPE(JoystickTutorial, engine::Component)
