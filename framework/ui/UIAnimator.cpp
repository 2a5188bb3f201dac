/*
 * Swaps the sprite of an image either from a timed routine or on request. Enabling the component
 * picks the mode, and disabling it stops the routine. Both modes draw through showSprite, which
 * ignores a missing image or an index past the end, but the routine counts with its own index and
 * leaves _frameIndex alone.
 */
#include "framework/ui/UIAnimator.h"

#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Telvo::UI {

void UIAnimator::onEnable() {
    _frameIndex = 0;
    // The check for sprites also protects play, which divides by their count and takes a remainder
    // by it.
    if (!_controlManually && _image && !_sprites.empty()) {
        _routine = startRoutine(play());
        return;
    }
    showSprite(0);
}

void UIAnimator::onDisable() {
    stopRoutine(_routine);
    _routine = {};
}

engine::Routine UIAnimator::play() {
    const std::size_t n = _sprites.size();
    std::size_t i = 0;
    while (_animate) {
        i %= n;
        showSprite(i);
        co_await engine::seconds(_animationCompleteTime / static_cast<float>(n));
        ++i;
        // The index reaches n only after the last frame has had its full time. With 4 sprites and
        // no looping, i becomes 4 and playback ends; when looping, the remainder above turns 4
        // back into 0.
        if (!_loop && i == n) _animate = false;
    }
}

void UIAnimator::nextFrame() {
    if (_sprites.empty()) return;
    _frameIndex = (_frameIndex + 1) % static_cast<std::int32_t>(_sprites.size());
    showSprite(static_cast<std::size_t>(_frameIndex));
}

void UIAnimator::setFrame(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _sprites.size())
        throw std::out_of_range(
            fmt::format("[UIAnimator::setFrame(int _)] index:{0} is out of bounds.", index));
    showSprite(static_cast<std::size_t>(index));
}

void UIAnimator::showSprite(std::size_t index) {
    if (engine::Image* image = _image.get(); image && index < _sprites.size())
        image->setSprite(_sprites[index].get());
}

void UIAnimator::reflect(engine::TypeBuilder<UIAnimator>& t) {
    using engine::Ref;
    using engine::Sprite;
    t.field("_image", &UIAnimator::_image)
        .property<std::vector<Ref<Sprite>>>(
            "_sprites",
            [](const UIAnimator& a) {
                std::vector<Ref<Sprite>> out;
                for (const auto& s : a._sprites) out.emplace_back(s.get());
                return out;
            },
            [](UIAnimator& a, const std::vector<Ref<Sprite>>& sprites) {
                a._sprites.clear();
                for (const auto& s : sprites) a._sprites.emplace_back(s.get());
            })
        .field("_animationCompleteTime", &UIAnimator::_animationCompleteTime)
        .field("_loop", &UIAnimator::_loop)
        .field("_controlManually", &UIAnimator::_controlManually)
        .field("_animate", &UIAnimator::_animate)
        .field("_frameIndex", &UIAnimator::_frameIndex);
}

ENGINE_TYPE(UIAnimator, engine::Component)

}  // namespace Telvo::UI
