#pragma once
// Counters of one drawn frame, filled by the drawing backend and read by overlays and tests.
// Headless runs leave them at zero.

#include <cstdint>

namespace engine {

struct RenderStats {
    std::int64_t frame = -1;  // Time::frameCount of the frame counted
    int cameras = 0;
    int drawCalls = 0;  // shadow-map draws included
    int shadowDrawCalls = 0;
    int shadowCasters = 0;
    int renderersDrawn = 0;
    int renderersCulled = 0;
    std::int64_t triangles = 0;
    std::int64_t vertices = 0;
    int particles = 0;
    int texts = 0;
    int uiElements = 0;
    double frameMilliseconds = 0;  // CPU time the backend spent drawing
    // GPU time of a recent frame's drawing (results arrive a few frames late); < 0: not known.
    double gpuMilliseconds = -1;

    // Zeroes the counters for frame `frameNumber`.
    void begin(std::int64_t frameNumber) {
        *this = RenderStats{};
        frame = frameNumber;
    }
};

}  // namespace engine
