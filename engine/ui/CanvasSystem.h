#pragma once
// The UI of one runtime: the enabled canvases and layout groups, the canvas update that keeps
// them laid out (screen size, scale factors, layout groups; before the event system reads
// pointers and again after lateUpdate, so drawing sees this frame's layout), and the drawing order
// that both the renderer and the event system's hit tests follow.

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class HorizontalLayoutGroup;

class CanvasSystem : public RuntimeModule {
public:
    struct DrawEntry {
        Canvas* canvas;    // the canvas it sorts with
        Graphic* graphic;  // active and enabled
    };

    // The module of the current runtime.
    [[nodiscard]] static CanvasSystem& current();

    void add(Canvas& canvas);
    void remove(Canvas& canvas);
    void add(HorizontalLayoutGroup& group);
    void remove(HorizontalLayoutGroup& group);

    // Screen size and scale factor of every root canvas, then every layout group, parents first.
    void update();

    // Canvases that sort on their own (roots and overriding ones), first drawn first.
    [[nodiscard]] std::vector<Canvas*> sortedCanvases() const;
    // Every active and enabled graphic of the enabled canvases, first drawn first.
    [[nodiscard]] std::vector<DrawEntry> drawList() const;

    void onInput() override { update(); }
    void onLateUpdate() override { update(); }
    // After the input module, before the event system.
    [[nodiscard]] int order() const override { return 90; }

private:
    std::vector<Ref<Canvas>> canvases_;  // in enabling order
    std::vector<Ref<HorizontalLayoutGroup>> groups_;
    bool updating_ = false;
};

}  // namespace engine
