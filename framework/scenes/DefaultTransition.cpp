/*
 * Fades the cover image to opaque on the way in and to transparent on the way out. Both directions
 * go through one helper, which finishes at once or hands the work to a tween.
 */
#include "framework/scenes/DefaultTransition.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

namespace Telvo {

DefaultTransition::DefaultTransition() : SceneTransition(0, 0, 0, 0) {}

std::shared_ptr<DefaultTransition> DefaultTransition::defaultTransition() {
    return std::make_shared<DefaultTransition>();
}

void DefaultTransition::fade(engine::Image* image, float alpha, float duration, std::function<void()> done) {
    // Completion is reported even without an image, because the caller waits for it. On this path
    // `done` runs before fade returns.
    if (duration <= 0 || !image) {
        if (image) image->setAlpha(alpha);
        if (done) done();
        return;
    }
    // The image may be destroyed while the tween runs, so both lambdas test the reference before
    // touching it.
    engine::Ref<engine::Image> ref(image);
    engine::Tweens::toAlpha([ref] { return ref ? ref->color : engine::Color(); },
                            [ref](engine::Color c) {
                                if (ref) ref->color = c;
                            },
                            alpha, duration, image)
        .onComplete([cb = std::move(done)]() mutable {
            if (!cb) return;
            // Called from a local, so the callback outlives the call even if that call disposes of
            // the tween.
            auto call = std::move(cb);
            call();
        });
}

void DefaultTransition::onTransitionIn(engine::Image* transitionImage,
                                       std::function<void()> onTransitionComplete) {
    fade(transitionImage, 1.0f, transitionInDuration(), std::move(onTransitionComplete));
}

void DefaultTransition::onTransitionOut(engine::Image* transitionImage,
                                        std::function<void()> onTransitionComplete) {
    fade(transitionImage, 0.0f, transitionOutDuration(), std::move(onTransitionComplete));
}

}  // namespace Telvo
