#pragma once
// A debugging overlay for haptics: each feedback the manager gives shows as a box in its type's
// colour (green light, yellow medium, red heavy, white otherwise) that shrinks away over the
// type's life time, the boxes side by side from the top-left corner. With a trace text set, it
// also lists the last calls the Java bridge received, so a desktop run shows what a phone would
// have been asked to do. Put it on a UI object under a canvas.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/AssetHandle.h"
#include "engine/render/Sprite.h"
#include "framework/haptics/HapticFeedbackData.h"

#include <vector>

namespace engine {
class Image;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Telvo {

class HapticDebugger : public engine::Component {
public:
    // Lines of the bridge trace shown.
    static constexpr int kTraceLines = 8;

    // Texture the boxes show (a plain box without one).
    engine::AssetHandle<engine::Sprite> _debugTexture;
    // The live records; made empty when the component starts.
    std::vector<HapticFeedbackData> _lastFeedbacks;
    // Where the bridge trace is written; may be empty.
    engine::Ref<engine::Text> _traceText;

    // Records one feedback for the overlay (the manager calls this for every pulse it gives).
    void Feedback(HapticFeedbackType type);

    void start() override;
    // Drops finished records and lays the boxes out for this frame.
    void lateUpdate() override;

    [[nodiscard]] const std::vector<engine::Ref<engine::Image>>& boxes() const noexcept { return _boxes; }

    static void reflect(engine::TypeBuilder<HapticDebugger>& t);

private:
    engine::Image& box(std::size_t index);

    std::vector<engine::Ref<engine::Image>> _boxes;
};

}  // namespace Telvo
