#pragma once
// A flip-book on a UI image: cycles the image through a list of sprites, either by itself over
// a set cycle time (looping or once) or frame by frame under program control.
//
//   animator._sprites = {frame0, frame1, frame2, frame3};
//   animator._animationCompleteTime = 1.0f;   // each frame shows for 0.25 s
//
// A non-looping animator plays once per lifetime of the component: once its pass has ended,
// enabling it again leaves the last frame on.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/AssetHandle.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo::UI {

class UIAnimator : public engine::Component {
public:
    // The image whose sprite is swapped.
    engine::Ref<engine::Image> _image;
    // The frames, in order.
    std::vector<engine::AssetHandle<engine::Sprite>> _sprites;
    // Seconds (scaled time) for one pass through all frames.
    float _animationCompleteTime = 0.0f;
    bool _loop = true;
    // No playback of its own: frames change only through nextFrame / setFrame.
    bool _controlManually = false;
    // Playback is allowed; cleared when a non-looping pass ends.
    bool _animate = true;
    // The current frame under program control.
    std::int32_t _frameIndex = 0;

    // Advances `_frameIndex` by one (back to 0 after the last sprite) and shows that sprite.
    void nextFrame();
    // Shows sprite `index` without changing `_frameIndex`. Throws std::out_of_range for an index
    // outside the sprites.
    void setFrame(int index);

    // Starts playback from the first sprite (or shows the first sprite when controlled manually).
    void onEnable() override;
    // Stops playback.
    void onDisable() override;

    static void reflect(engine::TypeBuilder<UIAnimator>& t);

private:
    engine::Routine play();
    void showSprite(std::size_t index);

    engine::RoutineHandle _routine;
};

}  // namespace Telvo::UI
