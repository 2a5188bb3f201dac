#pragma once
// Draws the 3D part of a frame for every enabled camera in drawing order, into a multisampled
// buffer in linear light (FrameTarget) that is resolved into the window at the end: the shadow map
// of the main directional light fitted to the camera's view, the camera's clear (the environment's
// sky gradient for the skybox), the opaque mesh renderers (instanced batches from DrawList, lit by
// up to four directional and eight point or spot lights plus the ambient light, with distance fog),
// the transparent ones back to front, the live particles as camera-facing discs or strands along
// their travel, and the world-space texts facing the camera.
//
// The main light is the brightest enabled directional light; it casts shadows unless its
// `shadows` is None (Hard: one filtered lookup, Soft: four).

#include "app/desktop/DrawList.h"
#include "app/desktop/FrameTarget.h"
#include "app/desktop/GlProgram.h"
#include "app/desktop/GpuMeshCache.h"
#include "app/desktop/QuadBatch.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/TextureCache.h"

#include <vector>

namespace engine {
class Camera;
class Light;
class RenderWorld;
struct RenderStats;
}  // namespace engine

namespace desktop {

class SceneRenderer {
public:
    // `samples`: multisampling wanted (samples per pixel; 0 or 1: none).
    SceneRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads, int samples = 4);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the drawable of `width` x `height` pixels and adds to `stats`. The window's
    // framebuffer is bound afterwards, holding the scene.
    void render(const engine::RenderWorld& world, int width, int height, long long frame,
                engine::RenderStats& stats);

    // Samples per pixel in use (1: no multisampling).
    [[nodiscard]] int samples() const noexcept { return target_.samples(); }

    // CPU time the last render() spent gathering and sorting what to draw (the rest is submission).
    [[nodiscard]] double drawListMilliseconds() const noexcept { return buildMilliseconds_; }
    // CPU time the last render() spent before handing the frame to the window: gathering and
    // issuing its commands, without waiting for the GPU to finish them (which present() may do).
    [[nodiscard]] double commandMilliseconds() const noexcept { return commandMilliseconds_; }

    // Screen rectangles (drawable pixels, origin bottom left) that world-space texts keep out of:
    // what the HUD covers, so a price in the world never shows over the HUD. Kept until replaced.
    void setTextKeepOut(std::vector<engine::Rect> rects) { textKeepOut_ = std::move(rects); }

    // Size of the shadow map in texels (square).
    static constexpr int kShadowMapSize = 1024;

private:
    void drawCamera(const engine::RenderWorld& world, engine::Camera& camera, int width, int height,
                    long long frame, engine::RenderStats& stats);
    [[nodiscard]] const engine::Light* mainLight(const engine::RenderWorld& world) const;
    // Draws the casters into the shadow map; false when nothing casts.
    bool drawShadowMap(const engine::Camera& camera, const engine::Light& light, long long frame,
                       engine::RenderStats& stats);
    void setLights(const engine::RenderWorld& world, const engine::Light* main);
    void setEnvironment(GlProgram& program);
    void drawSky(const engine::Camera& camera);
    void drawBatches(bool transparent, long long frame, engine::RenderStats& stats);
    void drawParticles(const engine::RenderWorld& world, const engine::Camera& camera,
                       engine::RenderStats& stats);
    void drawWorldTexts(const engine::RenderWorld& world, const engine::Camera& camera,
                        engine::RenderStats& stats);
    [[nodiscard]] bool overKeepOut(const engine::Camera& camera, const engine::Vector3 (&corners)[4]) const;

    TextureCache& textures_;
    TextRenderer& text_;
    QuadBatch& quads_;
    FrameTarget target_;
    GlProgram meshProgram_;
    GlProgram shadowProgram_;
    GlProgram skyProgram_;
    GpuMeshCache meshes_;
    unsigned int shadowFbo_ = 0, shadowTexture_ = 0;
    unsigned int emptyVao_ = 0;  // for drawing without vertex buffers (the sky)
    engine::Matrix4x4 shadowViewProj_{1};
    float shadowTexel_ = 0;  // world size of a shadow-map texel
    float shadowDepthRange_ = 1;
    DrawListBuilder builder_;
    DrawList list_;
    unsigned int instanceBuffer_ = 0;
    Texture particleTexture_;  // round particles and strands side by side
    double buildMilliseconds_ = 0;
    double commandMilliseconds_ = 0;
    std::vector<engine::Rect> textKeepOut_;
    int viewWidth_ = 0, viewHeight_ = 0;
};

}  // namespace desktop
