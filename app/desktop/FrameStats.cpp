#include "app/desktop/FrameStats.h"

#include "app/desktop/SceneRenderer.h"
#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace desktop {

void FrameStats::add(double frameRenderMs, const SceneRenderer& sceneRenderer, double tickMs) {
    const engine::RenderStats& s = engine::RenderWorld::current().stats();
    ++frames_;
    drawCalls_ += s.drawCalls;
    maxDrawCalls_ = std::max(maxDrawCalls_, s.drawCalls);
    renderers_ += s.renderersDrawn;
    culled_ += s.renderersCulled;
    renderMs_ += frameRenderMs;
    drawListMs_ += sceneRenderer.drawListMilliseconds();
    commandMs_ += sceneRenderer.commandMilliseconds();
    frameMs_ += tickMs;
    if (s.gpuMilliseconds >= 0) {
        ++gpuFrames_;
        gpuMs_ += s.gpuMilliseconds;
    }
}

void FrameStats::swapped(Clock::time_point at, bool counted) {
    if (counted) {
        ++intervals_;
        intervalMs_ += std::chrono::duration<double, std::milli>(at - lastSwap_).count();
    }
    lastSwap_ = at;
}

void FrameStats::print(long long warmUp, const SceneRenderer& sceneRenderer) const {
    const double n = static_cast<double>(frames_);
    engine::Log::infoFormat(
        "[Desktop] {0} frames after {1} warm-up: {2:.1f} draw calls per frame (at most {3}), {4:.0f} "
        "renderers ({12:.0f} outside the view), render CPU {5:.3f} ms (draw lists {6:.3f} ms, 3D commands {10:.3f} ms), frame CPU {7:.3f} "
        "ms, render GPU {8}, {9}, {11} between frames",
        frames_, warmUp, static_cast<double>(drawCalls_) / n, maxDrawCalls_,
        static_cast<double>(renderers_) / n, renderMs_ / n, drawListMs_ / n,
        frameMs_ / n,
        gpuFrames_ > 0
            ? fmt::format("{0:.3f} ms", gpuMs_ / static_cast<double>(gpuFrames_))
            : std::string("unknown"),
        sceneRenderer.look().antiAliasing == AntiAliasing::EdgeFilter
            ? std::string("the edge filter")
            : fmt::format("{0}x multisampling", sceneRenderer.samples()),
        commandMs_ / n,
        intervals_ > 0
            ? fmt::format("{0:.3f} ms", intervalMs_ / static_cast<double>(intervals_))
            : std::string("unknown"),
        static_cast<double>(culled_) / n);
}

}  // namespace desktop
