#pragma once
// A horizontal progress bar: the fill rectangle (stretched across its parent) is cut back from
// the right to the shown ratio, which grows towards the target at _progressAnimateSpeed per
// second and drops to a lower target at once.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
class Image;
class RectTransform;
}  // namespace engine

class UILevelGameProgress : public engine::Component {
public:
    void initialize();
    // The target fill ratio, 0..1; the fill image is shown only while it is above zero.
    void update(float fillRatio);

    void start() override;
    void update() override;

    [[nodiscard]] float ratio() const noexcept { return _ratio; }
    [[nodiscard]] float animatedRatio() const noexcept { return _animatedRatioValue; }

    static void reflect(engine::TypeBuilder<UILevelGameProgress>& t);

    engine::Ref<engine::Image> _background;
    engine::Ref<engine::Image> _progressBar;
    engine::Ref<engine::RectTransform> _progressBarRectTransform;
    float _progressAnimateSpeed = 0.1f;  // fill ratio per second
    engine::Vector2 _size{0, 0};
    float _ratio = 0;
    float _animatedRatioValue = 0;
};
