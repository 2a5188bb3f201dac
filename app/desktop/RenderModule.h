#pragma once
// The desktop player's hook into the engine frame: draws the frame in the rendering phase (after
// lateUpdate and the virtual-camera blender, before the end-of-frame routines), so that what is
// drawn is this frame's state. The drawing itself belongs to the player, which outlives it.

#include "engine/core/Runtime.h"

#include <functional>

namespace desktop {

class RenderModule final : public engine::RuntimeModule {
public:
    // `draw` runs once per frame; an empty function stops the drawing.
    void setDraw(std::function<void()> draw) { draw_ = std::move(draw); }
    void onRender() override {
        if (draw_) draw_();
    }
    // After any other module's rendering work.
    [[nodiscard]] int order() const override { return 1000; }

private:
    std::function<void()> draw_;
};

}  // namespace desktop
