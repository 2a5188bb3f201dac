#pragma once
// The hint shown before the first drag: a hand moving in a figure of eight over the joystick
// area. show() fades it in; once it has been fully shown for minShowDuration seconds, the first
// press of the primary pointer (first touch or left mouse button) fades it out. It starts hidden
// (its object inactive).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class CanvasGroup;
class RectTransform;
}  // namespace engine

// CLOSING is never entered: the hint stays ACTIVE while it fades out.
enum class JoystickTutorialState : std::int32_t { ACTIVE = 0, CLOSING = 1, CLOSED = 2 };

class JoystickTutorial : public engine::Component {
public:
    // Its rectangle's size bounds the hand's path.
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::RectTransform> hand;
    // Seconds the hint stays after its fade-in before a press can dismiss it.
    float minShowDuration = 0;
    // Angular speed of the hand's path, radians per second.
    float handSpeed = 0;
    // Fraction of the background's half size that the path spans.
    float handMovementArea = 0;
    // Its alpha fades the whole hint.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float minShowCounter = 0;
    JoystickTutorialState state = JoystickTutorialState::CLOSED;

    static constexpr float kFadeSeconds = 0.35f;

    void show();
    void hide();

    void awake() override;
    void update() override;

    static void reflect(engine::TypeBuilder<JoystickTutorial>& t);

private:
    [[nodiscard]] static bool primaryPointerHeld();
};
