#pragma once
// What --stats prints at exit: draw calls, renderers drawn and culled, CPU and GPU times per frame
// and the time between swaps, summed over the frames after the warm-up.

#include <chrono>

namespace desktop {

class SceneRenderer;

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    // One frame after the warm-up: its render CPU time and the whole tick's, in milliseconds, and
    // this frame's figures of the render world and the scene renderer.
    void add(double frameRenderMs, const SceneRenderer& sceneRenderer, double tickMs);
    // A swap at `at`; the interval since the previous one is counted when `counted`.
    void swapped(Clock::time_point at, bool counted);
    [[nodiscard]] long long frames() const noexcept { return frames_; }
    void print(long long warmUp, const SceneRenderer& sceneRenderer) const;

private:
    long long frames_ = 0;
    long long drawCalls_ = 0;
    int maxDrawCalls_ = 0;
    long long renderers_ = 0;
    long long culled_ = 0;
    double renderMs_ = 0;
    double drawListMs_ = 0;
    double commandMs_ = 0;
    double frameMs_ = 0;
    long long gpuFrames_ = 0;
    double gpuMs_ = 0;
    long long intervals_ = 0;
    double intervalMs_ = 0;  // from one swap to the next, waits included
    Clock::time_point lastSwap_ = Clock::now();
};

}  // namespace desktop
