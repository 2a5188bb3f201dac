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
// `shadows` is None (Hard: one filtered lookup, Soft: as many as the look's taps). The look
// (RenderLook) also sets the anti-aliasing and the shadow map's size.

#include "app/desktop/DrawList.h"
#include "app/desktop/FrameTarget.h"
#include "app/desktop/GlProgram.h"
#include "app/desktop/GpuMeshCache.h"
#include "app/desktop/QuadBatch.h"
#include "app/desktop/RenderLook.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/TextureCache.h"

#include <memory>
#include <unordered_map>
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
    SceneRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads, const RenderLook& look);
    // `samples`: multisampling wanted (samples per pixel; 0 or 1: none), with four shadow taps.
    SceneRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads, int samples = 4)
        : SceneRenderer(textures, text, quads, RenderLook::withSamples(samples)) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the drawable of `width` x `height` pixels and adds to `stats`. The window's
    // framebuffer is bound afterwards, holding the scene.
    void render(const engine::RenderWorld& world, int width, int height, long long frame,
                engine::RenderStats& stats);

    // Samples per pixel in use (1: no multisampling).
    [[nodiscard]] int samples() const noexcept { return target_.samples(); }
    [[nodiscard]] const RenderLook& look() const noexcept { return look_; }

    // CPU time the last render() spent gathering and sorting what to draw (the rest is submission).
    [[nodiscard]] double drawListMilliseconds() const noexcept { return buildMilliseconds_; }
    // CPU time the last render() spent before handing the frame to the window: gathering and
    // issuing its commands, without waiting for the GPU to finish them (which present() may do).
    [[nodiscard]] double commandMilliseconds() const noexcept { return commandMilliseconds_; }

    // Screen rectangles (drawable pixels, origin bottom left) that world-space texts keep out of:
    // what the HUD covers, so a price in the world never shows over the HUD. Kept until replaced.
    void setTextKeepOut(std::vector<engine::Rect> rects) { textKeepOut_ = std::move(rects); }


private:
    void drawCamera(const engine::RenderWorld& world, engine::Camera& camera, int width, int height,
                    long long frame, engine::RenderStats& stats);
    [[nodiscard]] const engine::Light* mainLight(const engine::RenderWorld& world) const;
    // The shader's shadow mode for the main light: 1 hard (one lookup), 2 soft (four).
    [[nodiscard]] int shadowMode(const engine::Light& light) const;
    // Draws the casters into the shadow map; false when nothing casts.
    bool drawShadowMap(const engine::Camera& camera, const engine::Light& light, long long frame,
                       engine::RenderStats& stats);
    void setLights(GlProgram& program, const engine::RenderWorld& world, const engine::Light* main);
    [[nodiscard]] static int localLightCount(const engine::RenderWorld& world);
    // The mesh programs: one per set of features (shaders::mesh), made on first use.
    void beginMeshPass(const engine::RenderWorld& world, const engine::Camera& camera,
                       const engine::Matrix4x4& viewProj, const engine::Light* light, bool shadowed);
    [[nodiscard]] int batchFeatures(const Batch& b) const;
    GlProgram& useMeshProgram(int features);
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
    RenderLook look_;
    FrameTarget target_;
    struct MeshPass {
        long long serial = 0;
        const engine::RenderWorld* world = nullptr;
        const engine::Light* light = nullptr;
        bool shadowed = false;
        engine::Matrix4x4 viewProj{1};
        engine::Vector3 cameraPos{0};
        int features = 0;  // what the whole view needs: shadows, fog, local lights
    };
    struct MeshProgram {
        std::unique_ptr<GlProgram> program;
        long long setUpFor = -1;  // the pass whose uniforms it holds
    };
    MeshPass pass_;
    std::unordered_map<int, MeshProgram> meshPrograms_;
    GlProgram* current_ = nullptr;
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
