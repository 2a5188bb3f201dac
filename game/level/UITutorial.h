#pragma once
// The tutorial hint: a hand that swings left and right across the hint panel until the player
// first touches the screen; then the whole hint fades out (0.5 s) and the hand stops for good.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

namespace engine {
template <class T>
class TypeBuilder;
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine

class UITutorial : public engine::Component {
public:
    static constexpr float kFadeSeconds = 0.5f;

    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::RectTransform> _arrowImage;
    engine::Ref<engine::RectTransform> _handImage;
    float _duration = 0;
    float _speed = 2.0f;  // radians per second of the swing
    engine::Ease _animationStyle = engine::Ease::Linear;
    bool _disableByTouch = false;

    void start() override;
    void update() override;

    // Shows the hint again at full alpha, running, and ignores touches for _thresholdDuration
    // (unscaled) seconds. Nothing in the game calls it.
    void rearm();

    [[nodiscard]] bool isAvailable() const noexcept { return _isAvailable; }
    [[nodiscard]] bool touched() const noexcept { return _touched; }

    static void reflect(engine::TypeBuilder<UITutorial>& t);

private:
    [[nodiscard]] static bool primaryPointerWentDown();

    engine::Rect _rect;
    engine::Vector3 _initialPos{0, 0, 0};
    bool _touched = false;
    float _thresholdDuration = 0.15f;
    bool _busy = false;
    bool _isAvailable = false;
    float startTime_ = 0;
    float busyUntil_ = 0;
};
