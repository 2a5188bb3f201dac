#pragma once
// Draws the 3D part of a frame for every enabled camera in drawing order: the camera's clear, the
// mesh renderers (instanced batches from DrawList, lit by up to four directional and eight point
// or spot lights plus a constant ambient term), the live particles as camera-facing discs and
// the world-space texts facing the camera.

#include "app/desktop/DrawList.h"
#include "app/desktop/GlProgram.h"
#include "app/desktop/GpuMeshCache.h"
#include "app/desktop/QuadBatch.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/TextureCache.h"

namespace engine {
class Camera;
class RenderWorld;
struct RenderStats;
}  // namespace engine

namespace desktop {

class SceneRenderer {
public:
    SceneRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the drawable of `width` x `height` pixels and adds to `stats`.
    void render(const engine::RenderWorld& world, int width, int height, long long frame,
                engine::RenderStats& stats);

    // CPU time the last render() spent gathering and sorting what to draw (the rest is submission).
    [[nodiscard]] double drawListMilliseconds() const noexcept { return buildMilliseconds_; }

    // The sky colour of cameras that clear with the skybox (there is no sky box drawing).
    static constexpr engine::Color kSkyColor{0.55f, 0.72f, 0.90f, 1.0f};
    static constexpr engine::Vector3 kAmbient{0.38f, 0.40f, 0.45f};

private:
    void drawCamera(const engine::RenderWorld& world, engine::Camera& camera, int width, int height,
                    long long frame, engine::RenderStats& stats);
    void setLights(const engine::RenderWorld& world);
    void drawBatches(bool transparent, long long frame, engine::RenderStats& stats);
    void drawParticles(const engine::RenderWorld& world, const engine::Camera& camera,
                       engine::RenderStats& stats);
    void drawWorldTexts(const engine::RenderWorld& world, const engine::Camera& camera,
                        engine::RenderStats& stats);

    TextureCache& textures_;
    TextRenderer& text_;
    QuadBatch& quads_;
    GlProgram meshProgram_;
    GpuMeshCache meshes_;
    DrawListBuilder builder_;
    DrawList list_;
    unsigned int instanceBuffer_ = 0;
    Texture disc_;  // soft round particle
    double buildMilliseconds_ = 0;
};

}  // namespace desktop
