/*
 * Swings a hand image around its rest position and fades the hint out on the first accepted press.
 * start() records the swing's centre, width and start time, which update() then reads each frame.
 * _isAvailable keeps the animation running, _touched lets one press start one fade, and _busy
 * holds presses off for a while after rearm().
 */
#include "game/level/UITutorial.h"

#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <cmath>

void UITutorial::start() {
    if (auto* r = dynamic_cast<engine::RectTransform*>(&transform())) _rect = r->rect();
    if (engine::RectTransform* hand = _handImage.get()) _initialPos = hand->localPosition();
    startTime_ = engine::Time::time();
    _isAvailable = true;
}

// Reports the frame of the press, not a held pointer. For touch, just the first entry counts, so a
// second finger landing while the first is down is not a press.
bool UITutorial::primaryPointerWentDown() {
    if (engine::Input::getMouseButtonDown(0)) return true;
    const auto& touches = engine::Input::touches();
    return !touches.empty() && touches.front().phase == engine::TouchPhase::Began;
}

void UITutorial::update() {
    // Checked before the early return, so the hold-off expires even while the hint is not
    // available.
    if (_busy && engine::Time::unscaledTime() >= busyUntil_) _busy = false;
    if (!_isAvailable) return;
    if (engine::RectTransform* hand = _handImage.get()) {
        const float t = engine::Time::time() - startTime_;
        // The sine starts at 0, so the hand leaves from its rest position. A rectangle 300 wide
        // gives a swing of 120 to either side, and at speed 2 one full cycle takes about 3.14
        // seconds.
        hand->setLocalPosition(_initialPos + engine::Vector3(std::sin(t * _speed) * _rect.width * 0.4f, 0, 0));
    }
    if (_busy || _touched || !primaryPointerWentDown()) return;
    // Latched before the fade starts, so presses during the fade cannot start a second one.
    _touched = true;
    engine::CanvasGroup* group = _canvasGroup.get();
    if (!group) {
        _isAvailable = false;
        return;
    }
    // The group is given as the tween's target, which is how rearm() can kill this fade. The hand
    // goes on swinging until completion clears _isAvailable.
    engine::Tweens::to<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f,
                              kFadeSeconds, group)
        .setEase(engine::Ease::OutCirc)
        .setLink(*this)
        .onComplete([this] { _isAvailable = false; });
}

void UITutorial::rearm() {
    if (engine::CanvasGroup* group = _canvasGroup.get()) {
        // A fade still running would pull alpha back down and clear _isAvailable when it ended, so
        // it is killed before alpha is restored.
        engine::Tweens::kill(*group);
        group->alpha = 1.0f;
    }
    _isAvailable = true;
    _touched = false;
    _busy = true;
    busyUntil_ = engine::Time::unscaledTime() + _thresholdDuration;
}

void UITutorial::reflect(engine::TypeBuilder<UITutorial>& t) {
    t.field("_canvasGroup", &UITutorial::_canvasGroup)
        .field("_text", &UITutorial::_text)
        .field("_arrowImage", &UITutorial::_arrowImage)
        .field("_handImage", &UITutorial::_handImage)
        .field("_duration", &UITutorial::_duration)
        .field("_speed", &UITutorial::_speed)
        .field("_animationStyle", &UITutorial::_animationStyle)
        .field("_disableByTouch", &UITutorial::_disableByTouch)
        .field("_thresholdDuration", &UITutorial::_thresholdDuration);
}

ENGINE_TYPE(UITutorial, engine::Component)
