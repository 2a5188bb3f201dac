/*
 * Draws the 3D scene for each camera and presents the result. A camera's renderers are built into
 * one list whose instances go to the GPU in a single buffer; the shadow map is drawn from its
 * casters, then opaque batches, the sky and transparent batches, and last particles and world
 * texts through the shared quad batch. The list, the instance buffer and the fitted shadow values
 * are overwritten for the next camera, so a camera is finished before another starts. A mesh pass
 * must be opened before its batches are drawn, because the shader programs take their uniforms
 * from the recorded pass.
 */
#include "app/desktop/SceneRenderer.h"

#include "app/desktop/SceneShaders.h"
#include "app/desktop/ShadowFit.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderStats.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/WorldText.h"

#include "app/desktop/GlApi.h"
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace desktop {

namespace {

// Lengths of the light arrays in setLights(), which uploads them whole and sends the number in use
// separately. Lights beyond these limits are left out.
constexpr int kMaxDirectional = 4;
constexpr int kMaxLocal = 8;

// The particles' texture: a soft round disc in the left half, a strand in the right half (root
// at the bottom, tapering to a fine tip, a little darker at the root). One texture keeps every
// particle in one draw.
Texture makeParticleTexture() {
    constexpr int n = 64;
    std::vector<unsigned char> px(2 * n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < 2 * n; ++x) {
            // Both halves restart u at their own left edge, from -1 to 1, sampled at texel
            // centres: x = 0 and x = 64 both give about -0.984. v runs from 0 in the first row to
            // 1 in the last.
            const float u = (static_cast<float>(x % n) + 0.5f) / n * 2 - 1,
                        v = (static_cast<float>(y) + 0.5f) / n;
            float a = 0, shade = 1;
            if (x < n) {
                const float dy = v * 2 - 1;
                // Opaque up to two thirds of the radius, then fading to nothing at the rim: a
                // distance of 0.8 gives (1 - 0.8) * 3 = 0.6.
                a = std::clamp((1.0f - std::sqrt(u * u + dy * dy)) * 3.0f, 0.0f, 1.0f);
            } else {
                // The half width shrinks from 0.5 at the root to 0.075 at the tip. The factors
                // below soften the sides, fade out the last sixth of the length and fade in the
                // first twelfth.
                const float halfWidth = 0.5f * (1.0f - 0.85f * v);
                a = std::clamp((halfWidth - std::fabs(u)) * 12.0f, 0.0f, 1.0f) *
                    std::clamp((1.0f - v) * 6.0f, 0.0f, 1.0f) * std::clamp(v * 12.0f, 0.0f, 1.0f);
                shade = 0.75f + 0.25f * v;
            }
            unsigned char* p = &px[static_cast<size_t>(y * 2 * n + x) * 4];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(shade * 255.0f);
            p[3] = static_cast<unsigned char>(a * 255.0f);
        }
    return TextureCache::create(2 * n, n, px.data(), false);
}

// A shadow map of at least 64 texels a side.
RenderLook withMapSize(RenderLook look) {
    // The size is used to allocate the texture and later as a divisor, so zero or a negative value
    // must not get through.
    look.shadowMapSize = std::max(look.shadowMapSize, 64);
    return look;
}

// The sRGB decoding curve: a straight line near black, a power curve above it. A display value of
// 0.5 becomes about 0.214.
float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// A display colour in linear light.
engine::Vector3 linear(const engine::Color& c) { return {toLinear(c.r), toLinear(c.g), toLinear(c.b)}; }

// Intensity is applied after the conversion, so doubling it doubles the light itself and not the
// display value.
engine::Vector3 rgbOf(const engine::Color& c, float intensity) { return linear(c) * intensity; }

// Falls back to a default-constructed environment when none is current, so callers can use the
// result without a check.
const engine::Environment& environment() {
    static const engine::Environment defaults;
    const engine::Environment* e = engine::Environment::current();
    return e ? *e : defaults;
}

}  // namespace

// Needs a current OpenGL context, as does the destructor. The quad batch cannot be copied and is
// held by reference, so it must outlive the renderer.
SceneRenderer::SceneRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads, const RenderLook& look)
    : textures_(textures),
      text_(text),
      quads_(quads),
      look_(withMapSize(look)),
      target_(look.samples(), look.antiAliasing == AntiAliasing::EdgeFilter),
      shadowProgram_("shadow", shaders::shadowVertex(), shaders::shadowFragment()),
      skyProgram_("sky", shaders::skyVertex(), shaders::skyFragment()) {
    glGenBuffers(1, &instanceBuffer_);
    // A core profile context refuses to draw without a bound vertex array, even when the shader
    // reads no attributes; drawSky() binds this one.
    glGenVertexArrays(1, &emptyVao_);
    particleTexture_ = makeParticleTexture();

    // The shadow map: depth only, compared in the lookup, bilinear over four texels.
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    const int mapSize = look_.shadowMapSize;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, mapSize, mapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // There is no colour attachment, so drawing to and reading from colour are both turned off;
    // older desktop OpenGL may otherwise call the framebuffer incomplete.
    gl::drawNoColour();
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::Log::warning("[SceneRenderer::SceneRenderer] the driver cannot draw a shadow map: no shadows");
        glDeleteFramebuffers(1, &shadowFbo_);
        // Zero is the sign drawCamera() checks to leave shadows out. The texture stays allocated
        // until the destructor deletes it.
        shadowFbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &emptyVao_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    TextureCache::destroy(particleTexture_);
}

// Resets the build time, which the cameras then add to, and records the drawable's size for the
// keep-out test of the world texts. The command time covers building and issuing on the CPU but
// not present().
void SceneRenderer::render(const engine::RenderWorld& world, int width, int height, long long frame,
                           engine::RenderStats& stats) {
    buildMilliseconds_ = 0;
    viewWidth_ = width;
    viewHeight_ = height;
    const auto start = std::chrono::steady_clock::now();
    target_.begin(width, height);
    glEnable(GL_SCISSOR_TEST);
    const std::vector<engine::Camera*> cameras = engine::Camera::allCameras();
    if (cameras.empty()) {
        // Nothing renders the scene: black, like a camera-less screen on a phone.
        glViewport(0, 0, width, height);
        glScissor(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Cameras are drawn in the order of the list, so where rectangles overlap a later one draws
    // over an earlier one.
    for (engine::Camera* camera : cameras) drawCamera(world, *camera, width, height, frame, stats);
    stats.cameras += static_cast<int>(cameras.size());
    glDisable(GL_SCISSOR_TEST);
    commandMilliseconds_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    target_.present();
    // Runs on one frame in sixty, after this frame's draws have passed their frame number to the
    // mesh cache.
    if (frame % 60 == 0) meshes_.sweep(frame);
}

void SceneRenderer::drawCamera(const engine::RenderWorld& world, engine::Camera& camera, int width,
                               int height, long long frame, engine::RenderStats& stats) {
    // The camera's rectangle in pixels of this drawable (the screen size the camera knows may lag a
    // resize by a frame, so the normalised rectangle is applied here).
    const engine::Rect r = camera.rect;
    // Edges are rounded, not sizes, so neighbouring rectangles meet without a gap. At a width of
    // 1001, a left half from 0 to 0.5 ends at pixel 501 and the right half starts there.
    const int x0 = static_cast<int>(std::lround(std::clamp(r.x, 0.0f, 1.0f) * static_cast<float>(width)));
    const int y0 = static_cast<int>(std::lround(std::clamp(r.y, 0.0f, 1.0f) * static_cast<float>(height)));
    const int x1 =
        static_cast<int>(std::lround(std::clamp(r.x + r.width, 0.0f, 1.0f) * static_cast<float>(width)));
    const int y1 =
        static_cast<int>(std::lround(std::clamp(r.y + r.height, 0.0f, 1.0f) * static_cast<float>(height)));
    // A rectangle that rounds to nothing ends here, before anything is built or counted for this
    // camera.
    if (x1 <= x0 || y1 <= y0) return;

    const engine::Light* light = mainLight(world);
    // Shadows need a main light, a shadow setting on it and a framebuffer the driver accepted.
    const bool shadows = light && light->shadows != engine::LightShadows::None && shadowFbo_;
    const auto buildStart = std::chrono::steady_clock::now();
    // The light's culling mask is passed along only when shadows are wanted; otherwise the builder
    // gets no mask at all.
    builder_.build(world.renderers(), camera, list_,
                   shadows ? std::optional<int>(light->cullingMask) : std::nullopt);
    buildMilliseconds_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
    int casters = 0;
    for (const CasterBatch& b : list_.casters) casters += b.count;
    // Casters share the instance list with the visible renderers, so they are subtracted: 50
    // instances of which 20 are casters count as 30 drawn.
    stats.renderersDrawn += static_cast<int>(list_.instances.size()) - casters;
    stats.shadowCasters += casters;
    stats.renderersCulled += list_.culled;

    // The upload comes before the shadow map because both the casters and the visible batches read
    // their instances from this buffer, each starting at its own first index.
    if (!list_.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.instances.size() * sizeof(InstanceData)),
                     list_.instances.data(), GL_STREAM_DRAW);
    }
    // The map can still be skipped when there are no casters or no fit. The mesh pass then uses
    // programs without the shadow feature, so the old map is not read.
    const bool shadowed = shadows && drawShadowMap(camera, *light, frame, stats);

    // Drawing the shadow map leaves its own framebuffer and viewport set and the scissor test off,
    // so all three are set up again here.
    target_.begin(width, height);
    glEnable(GL_SCISSOR_TEST);
    glViewport(x0, y0, x1 - x0, y1 - y0);
    // glClear ignores the viewport but obeys the scissor, which keeps this camera's clear inside
    // its own rectangle.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    const bool encode = target_.encodesInShader();
    auto clearTo = [&](const engine::Color& c) {
        // When the shaders encode, the target holds display colours and the clear must match them.
        // Otherwise the clear colour is given in linear light.
        const engine::Vector3 v = encode ? engine::Vector3(c.r, c.g, c.b) : linear(c);
        glClearColor(v.x, v.y, v.z, 1);
    };

    // Clearing depth obeys the depth mask, so writing has to be on before the clears below.
    glDepthMask(GL_TRUE);
    const engine::Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    switch (camera.clearFlags) {
        case engine::CameraClearFlags::Skybox:
            // The sky itself goes after the opaque geometry, into what it left uncovered.
            clearTo(environment().horizonColor);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case engine::CameraClearFlags::SolidColor:
            clearTo(camera.backgroundColor);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case engine::CameraClearFlags::Depth:
            // Keeps the colours already in the rectangle and forgets their depth, so this camera's
            // geometry lands on top of an earlier camera's picture.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case engine::CameraClearFlags::Nothing:
            break;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (!list_.batches.empty()) {
        // Must come before both drawBatches() calls and after the shadow map, whose matrix and
        // texel size the programs pick up during this pass.
        beginMeshPass(world, camera, viewProj, light, shadowed);
        if (shadowed) {
            // Unit 1 is where useMeshProgram() points uShadowMap; unit 0 is left for the batches'
            // own textures.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        drawBatches(false, frame, stats);
    }
    // Drawn after the opaque batches so that the depth test skips covered pixels, and before the
    // transparent ones because they write no depth: a later sky would paint over them.
    if (camera.clearFlags == engine::CameraClearFlags::Skybox) drawSky(camera);
    if (!list_.batches.empty()) {
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that a covered target stays opaque: 0.5 over 1 gives 0.5 +
        // 1 * 0.5 = 1, where the colour factors would leave 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still hidden by opaque ones in front of them but write no
        // depth, so they do not cut holes in each other.
        glDepthMask(GL_FALSE);
        drawBatches(true, frame, stats);
        glBindVertexArray(0);
        if (shadowed) {
            // Takes the shadow map off unit 1, since the next camera may render into it, and makes
            // unit 0 active again for the texture binds that follow.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
        }
    }

    // Particles and texts carry display colours and blend like the UI does.
    gl::framebufferSrgb(false);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The batch's counter runs on across cameras and other users, so only the difference taken
    // after the flush belongs to this camera.
    const long long quadCalls = quads_.drawCalls();
    quads_.begin(viewProj);
    drawParticles(world, camera, stats);
    drawWorldTexts(world, camera, stats);
    // Pending quads must be drawn while blending, the depth test and the closed depth mask are
    // still in force, and before the draw calls are counted.
    quads_.flush();
    stats.drawCalls += static_cast<int>(quads_.drawCalls() - quadCalls);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// Picks the enabled directional light with the highest intensity; its colour plays no part. On a
// tie the first in the world's list stays. Returns null when there is none.
const engine::Light* SceneRenderer::mainLight(const engine::RenderWorld& world) const {
    const engine::Light* best = nullptr;
    for (const engine::Light* l : world.lights())
        if (l->type == engine::LightType::Directional && l->isActiveAndEnabled() && l->intensity > 0 &&
            (!best || l->intensity > best->intensity))
            best = l;
    return best;
}

// Gives 2 for soft filtering and 1 for a single lookup. A light without shadows also gives 1, so
// this is to be asked only once shadows are known to be drawn.
int SceneRenderer::shadowMode(const engine::Light& light) const {
    if (light.shadows == engine::LightShadows::Soft && look_.softShadowTaps > 1) return 2;
    return 1;
}

// Returns false before touching any OpenGL state when there is nothing to cast or no fit. On
// success it stores the matrix, texel size and depth range that useMeshProgram() reads later, so
// they belong to the camera being drawn.
bool SceneRenderer::drawShadowMap(const engine::Camera& camera, const engine::Light& light, long long frame,
                                  engine::RenderStats& stats) {
    if (list_.casters.empty()) return false;
    const std::optional<ShadowFit> fit =
        ShadowFit::fit(camera, light.transform().forward(), environment().shadowDistance, look_.shadowMapSize,
                       list_.casterBounds);
    if (!fit) return false;
    shadowViewProj_ = fit->viewProjection;
    shadowTexel_ = fit->texelSize;
    shadowDepthRange_ = fit->depthRange;

    // A scissor rectangle left from the scene would limit both the clear and the casters to part
    // of the map.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, look_.shadowMapSize, look_.shadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more so on steep surfaces, so that a lit
    // surface does not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    shadowProgram_.use();
    glUniformMatrix4fv(shadowProgram_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(shadowViewProj_));
    for (const CasterBatch& b : list_.casters) {
        const GpuMeshCache::Entry& e = meshes_.bind(*b.mesh, frame);
        // Points the instance attributes at the batch's first entry, because the instanced draw
        // below has no base instance and counts from zero.
        GpuMeshCache::bindInstances(instanceBuffer_, b.first);
        // Two-sided casters are drawn without culling so that faces turned away from the light
        // also cast. For the rest, a mirroring transform reverses the winding, and the front-face
        // setting is switched to match.
        if (b.twoSided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        }
        glDrawElementsInstanced(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    return true;
}

// glUniform calls act on the program in use, and the parameter only supplies the locations. The
// caller must therefore have made this same program current.
void SceneRenderer::setEnvironment(GlProgram& program) {
    const engine::Environment& env = environment();
    const engine::Vector3 sky = linear(env.skyColor), horizon = linear(env.horizonColor),
                          ground = linear(env.groundColor), fog = linear(env.fogColor);
    glUniform3f(program.uniform("uSkyColor"), sky.x, sky.y, sky.z);
    glUniform3f(program.uniform("uHorizonColor"), horizon.x, horizon.y, horizon.z);
    glUniform3f(program.uniform("uGroundColor"), ground.x, ground.y, ground.z);
    glUniform4f(program.uniform("uFogColor"), fog.x, fog.y, fog.z, env.fog ? 1.0f : 0.0f);
    glUniform2f(program.uniform("uFogRange"), env.fogStartDistance, env.fogEndDistance);
}

void SceneRenderer::drawSky(const engine::Camera& camera) {
    // The inverse takes clip-space positions back into the world, which is how the sky shader can
    // relate a pixel to a view direction.
    const engine::Matrix4x4 inverse = glm::inverse(camera.projectionMatrix() * camera.worldToCameraMatrix());
    skyProgram_.use();
    // The sky program has replaced the mesh program. Without this reset, useMeshProgram() could
    // take its program for current, skip use() and draw the transparent batches with the sky
    // shader.
    current_ = nullptr;
    glUniformMatrix4fv(skyProgram_.uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform1i(skyProgram_.uniform("uEncode"), target_.encodesInShader() ? 1 : 0);
    setEnvironment(skyProgram_);
    // At the far plane, behind everything drawn.
    glEnable(GL_DEPTH_TEST);
    // A fragment at the far plane equals the cleared depth of 1, so it passes with LEQUAL but
    // would fail with LESS.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    // No vertex attributes are supplied, so the shader has to derive the three corners from the
    // vertex index.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::setLights(GlProgram& program, const engine::RenderWorld& world, const engine::Light* main) {
    float dirDirection[kMaxDirectional * 3] = {}, dirColor[kMaxDirectional * 3] = {};
    float localPos[kMaxLocal * 4] = {}, localColor[kMaxLocal * 3] = {}, localSpot[kMaxLocal * 4] = {};
    int dirs = 0, locals = 0;
    // The main light goes first: its contribution is the one shadowed.
    std::vector<const engine::Light*> lights;
    // Going first also guarantees the main light a slot: with five directional lights it is one of
    // the others that is dropped.
    if (main) lights.push_back(main);
    for (const engine::Light* light : world.lights())
        if (light != main) lights.push_back(light);
    for (const engine::Light* light : lights) {
        if (!light->isActiveAndEnabled() || light->intensity <= 0) continue;
        const engine::Vector3 rgb = rgbOf(light->color, light->intensity);
        const engine::Vector3 forward = light->transform().forward();
        if (light->type == engine::LightType::Directional) {
            if (dirs == kMaxDirectional) continue;
            std::copy_n(glm::value_ptr(forward), 3, dirDirection + dirs * 3);
            std::copy_n(glm::value_ptr(rgb), 3, dirColor + dirs * 3);
            ++dirs;
        } else {
            if (locals == kMaxLocal) continue;
            const engine::Vector3 p = light->transform().position();
            // Position and range share one vector. The floor keeps the range above zero.
            const engine::Vector4 posRange(p, std::max(light->range, 1e-3f));
            const float cosHalf =
                light->type == engine::LightType::Spot
                    ? std::cos(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f * engine::math::kDeg2Rad)
                    : -2.0f;
            const engine::Vector4 spot(forward, cosHalf);
            std::copy_n(glm::value_ptr(posRange), 4, localPos + locals * 4);
            std::copy_n(glm::value_ptr(rgb), 3, localColor + locals * 3);
            std::copy_n(glm::value_ptr(spot), 4, localSpot + locals * 4);
            ++locals;
        }
    }
    const engine::Vector3 ambient = linear(environment().ambientColor);
    glUniform3f(program.uniform("uAmbient"), ambient.x, ambient.y, ambient.z);
    glUniform1i(program.uniform("uDirCount"), dirs);
    glUniform3fv(program.uniform("uDirDirection"), kMaxDirectional, dirDirection);
    glUniform3fv(program.uniform("uDirColor"), kMaxDirectional, dirColor);
    glUniform1i(program.uniform("uLocalCount"), locals);
    glUniform4fv(program.uniform("uLocalPosRange"), kMaxLocal, localPos);
    glUniform3fv(program.uniform("uLocalColor"), kMaxLocal, localColor);
    glUniform4fv(program.uniform("uLocalSpot"), kMaxLocal, localSpot);
}

// The conditions must match those in setLights(), since a count of zero selects programs without
// local lighting. The count may exceed the array limit; the mesh pass only asks whether it is
// above zero.
int SceneRenderer::localLightCount(const engine::RenderWorld& world) {
    int n = 0;
    for (const engine::Light* light : world.lights())
        if (light->type != engine::LightType::Directional && light->isActiveAndEnabled() && light->intensity > 0) ++n;
    return n;
}

void SceneRenderer::beginMeshPass(const engine::RenderWorld& world, const engine::Camera& camera,
                                  const engine::Matrix4x4& viewProj, const engine::Light* light, bool shadowed) {
    // A new serial makes the uniforms of programs used in earlier passes count as stale. The world
    // and light are kept as plain pointers, so the record is good only while this camera is being
    // drawn.
    ++pass_.serial;
    pass_.world = &world;
    pass_.light = light;
    pass_.shadowed = shadowed;
    pass_.viewProj = viewProj;
    pass_.cameraPos = camera.transform().position();
    pass_.features = 0;
    if (shadowed) pass_.features |= shaders::mesh::kShadow | (shadowMode(*light) == 2 ? shaders::mesh::kSoftShadow : 0);
    if (environment().fog) pass_.features |= shaders::mesh::kFog;
    if (localLightCount(world) > 0) pass_.features |= shaders::mesh::kLocalLights;
    // The shadow and quad programs are bound without updating current_, so the remembered program
    // cannot be relied on at the start of a pass.
    current_ = nullptr;
}

int SceneRenderer::batchFeatures(const Batch& b) const {
    // Instance flag bits are copied straight into the shader feature mask below, which works only
    // while both sides use the same values.
    static_assert(shaders::mesh::kWater == InstanceData::kWater && shaders::mesh::kFlatShading == InstanceData::kFlatShading &&
                  shaders::mesh::kSway == InstanceData::kSway);
    int bits = 0;
    for (int i = b.first; i < b.first + b.count; ++i)
        bits |= static_cast<int>(list_.instances[static_cast<size_t>(i)].params.w + 0.5f);
    int f = pass_.features | (bits & (InstanceData::kWater | InstanceData::kFlatShading | InstanceData::kSway));
    if (!b.texture.empty()) f |= shaders::mesh::kTextured;
    if (b.lit) f |= shaders::mesh::kLit;
    return f;
}

// Keeps one program per feature mask and compiles it on first use, so a new combination costs its
// compile time in the middle of a frame.
GlProgram& SceneRenderer::useMeshProgram(int features) {
    MeshProgram& m = meshPrograms_[features];
    if (!m.program) {
        m.program = std::make_unique<GlProgram>("mesh", shaders::meshVertex(features), shaders::meshFragment(features));
        m.program->use();
        // Sampler units are stored in the program and do not change, so they are set once, right
        // after use() has made it current.
        glUniform1i(m.program->uniform("uTex"), 0);
        glUniform1i(m.program->uniform("uShadowMap"), 1);
    }
    GlProgram& p = *m.program;
    if (&p != current_) p.use();
    current_ = &p;
    // Uniform values also persist in their program, so further batches of the same pass need no
    // upload.
    if (m.setUpFor == pass_.serial) return p;
    // This pass's uniforms, once per program.
    m.setUpFor = pass_.serial;
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(pass_.viewProj));
    glUniform3f(p.uniform("uCameraPos"), pass_.cameraPos.x, pass_.cameraPos.y, pass_.cameraPos.z);
    glUniform1f(p.uniform("uTime"), engine::Time::time());
    glUniform1i(p.uniform("uEncode"), target_.encodesInShader() ? 1 : 0);
    setEnvironment(p);
    setLights(p, *pass_.world, pass_.light);
    if (pass_.shadowed) {
        const engine::Light& light = *pass_.light;
        glUniformMatrix4fv(p.uniform("uShadowViewProj"), 1, GL_FALSE, glm::value_ptr(shadowViewProj_));
        glUniform1f(p.uniform("uShadowStrength"), std::clamp(light.shadowStrength, 0.0f, 1.0f));
        // The normal bias is counted in shadow texels: 0.5 with a texel size of 0.02 gives 0.01.
        // The depth bias becomes a fraction of the fitted range: 0.05 over 50 gives 0.001. The
        // floor on the range avoids dividing by zero.
        glUniform2f(p.uniform("uShadowBias"), std::max(light.shadowNormalBias, 0.0f) * shadowTexel_,
                    std::max(light.shadowBias, 0.0f) / std::max(shadowDepthRange_, 1e-3f));
        glUniform1f(p.uniform("uShadowTexel"), 1.0f / static_cast<float>(look_.shadowMapSize));
    }
    return p;
}

// Called once for the opaque and once for the transparent batches of the same list, keeping the
// list's order within each. It relies on the caller for blending and depth writing.
void SceneRenderer::drawBatches(bool transparent, long long frame, engine::RenderStats& stats) {
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : list_.batches) {
        if (b.transparent != transparent || !b.mesh) continue;
        glEnable(GL_CULL_FACE);
        const GpuMeshCache::Entry& e = meshes_.bind(*b.mesh, frame);
        GpuMeshCache::bindInstances(instanceBuffer_, b.first);
        glBindTexture(GL_TEXTURE_2D, textures_.get(b.texture).id);
        useMeshProgram(batchFeatures(b));
        // Front faces wind clockwise; a mirroring transform turns them around.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats.drawCalls;
        // Three indices make a triangle, and instances multiply it: 36 indices drawn 10 times
        // count as 120.
        stats.triangles += static_cast<std::int64_t>(e.indexCount / 3) * b.count;
        stats.vertices += static_cast<std::int64_t>(b.mesh->vertexCount()) * b.count;
    }
}

void SceneRenderer::drawParticles(const engine::RenderWorld& world, const engine::Camera& camera,
                                  engine::RenderStats& stats) {
    const engine::Transform& cam = camera.transform();
    const engine::Vector3 right = cam.right(), up = cam.up(), eye = cam.position();
    // Texture coordinates of the two halves of the particle texture, in the corner order quad()
    // expects.
    static const engine::Vector2 disc[4] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    static const engine::Vector2 strand[4] = {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}};
    for (const engine::ParticleSystem* ps : world.liveParticleSystems()) {
        if (!ps->isActiveAndEnabled() || ps->particles().empty()) continue;
        if (!camera.drawsLayer(ps->sceneObject().layer())) continue;
        const bool stretched = ps->renderMode == engine::ParticleRenderMode::Stretched;
        const bool worldSpace = ps->simulationSpace == engine::ParticleSimulationSpace::World;
        for (const engine::Particle& p : ps->particles()) {
            const engine::Vector3 c = ps->worldPosition(p);
            const float h = p.size * 0.5f;
            if (!stretched) {
                // The camera's own right and up axes span the square, so it lies parallel to the
                // picture plane.
                const engine::Vector3 corners[4] = {c - right * h - up * h, c + right * h - up * h,
                                                    c + right * h + up * h, c - right * h + up * h};
                quads_.quad(particleTexture_.id, corners, disc, p.color);
                continue;
            }
            // Along the travel, turned about it to face the camera; the tip leads.
            const engine::Vector3 v = worldSpace ? p.velocity : ps->transform().transformDirection(p.velocity);
            const float speed = engine::math::magnitude(v);
            // A particle almost at rest has no usable direction and stands along the camera's up
            // axis instead.
            const engine::Vector3 along = speed > 1e-4f ? v / speed : up;
            // Perpendicular to both the travel and the line of sight, so the strip shows its broad
            // side. The product vanishes when the particle moves straight towards or away from the
            // eye; the camera's right axis then stands in.
            engine::Vector3 side = engine::math::cross(along, c - eye);
            const float sideLength = engine::math::magnitude(side);
            side = sideLength > 1e-6f ? side / sideLength : right;
            // Length grows with size and speed while the width stays the size: size 0.1, length
            // scale 2, speed 5 and velocity scale 0.04 give 0.2 + 0.2 = 0.4, so half is 0.2.
            const float half = 0.5f * (p.size * ps->lengthScale + speed * ps->velocityScale);
            const engine::Vector3 back = c - along * half, front = c + along * half;
            const engine::Vector3 corners[4] = {back - side * h, back + side * h, front + side * h, front - side * h};
            quads_.quad(particleTexture_.id, corners, strand, p.color);
        }
        stats.particles += ps->particleCount();
    }
}

bool SceneRenderer::overKeepOut(const engine::Camera& camera, const engine::Vector3 (&corners)[4]) const {
    // The text's screen bounds; a corner behind the camera counts as anywhere.
    const engine::Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const engine::Vector3& c : corners) {
        const engine::Vector4 p = viewProj * engine::Vector4(c, 1.0f);
        // Dividing by a w near or below zero would throw the point far off or mirror it, so such a
        // text is reported as overlapping.
        if (p.w <= 1e-4f) return true;
        const float x = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(viewWidth_);
        const float y = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(viewHeight_);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    for (const engine::Rect& r : textKeepOut_)
        if (x1 > r.x && x0 < r.x + r.width && y1 > r.y && y0 < r.y + r.height) return true;
    return false;
}

void SceneRenderer::drawWorldTexts(const engine::RenderWorld& world, const engine::Camera& camera,
                                   engine::RenderStats& stats) {
    // Sorted by their sorting order (stable: enabling order among equals).
    std::vector<const engine::WorldText*> texts;
    for (const engine::WorldText* t : world.worldTexts())
        if (t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0 &&
            camera.drawsLayer(t->sceneObject().layer()))
            texts.push_back(t);
    // Depth writing is off, so drawing order decides which of two overlapping texts lies on top:
    // the higher sorting order is drawn later.
    std::stable_sort(texts.begin(), texts.end(), [](const engine::WorldText* a, const engine::WorldText* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (const engine::WorldText* t : texts) {
        const float lineHeight = t->lineHeight();
        if (lineHeight <= 0) continue;
        // Rendered at a fixed pixel size that reads well at phone distances; scaled into the world.
        constexpr int kPixelSize = 64;
        const TextAlign align = t->alignment == engine::TextAlignment::Left    ? TextAlign::Left
                                : t->alignment == engine::TextAlignment::Right ? TextAlign::Right
                                                                               : TextAlign::Center;
        const TextImage* img = text_.render(t->text, kPixelSize, TextStyle::Normal, 0, align);
        if (!img) continue;
        // Converts image pixels to text units: a line height of 0.5 over a line skip of 80 pixels
        // gives 0.00625, making an image 320 pixels wide 2 units wide.
        const float unitsPerPixel = lineHeight / static_cast<float>(text_.lineSkip(kPixelSize));
        const float w = static_cast<float>(img->width) * unitsPerPixel;
        const float h = static_cast<float>(img->height) * unitsPerPixel;
        // The transform's position marks the left edge, the right edge or the middle of the text,
        // depending on the alignment; vertically it is the middle.
        const float x0 = t->alignment == engine::TextAlignment::Left    ? 0.0f
                         : t->alignment == engine::TextAlignment::Right ? -w
                                                                        : -w * 0.5f;
        const float y0 = -h * 0.5f;
        const engine::Transform& tr = t->transform();
        const engine::Quaternion rot = t->facingRotation(&camera);
        const engine::Vector3 scale = tr.lossyScale();
        const engine::Vector3 origin = tr.position();
        // Scales first, then rotates, then moves, so the scale acts along the text's own axes.
        auto at = [&](float x, float y) { return origin + rot * (scale * engine::Vector3(x, y, 0)); };
        const engine::Vector3 corners[4] = {at(x0, y0), at(x0 + w, y0), at(x0 + w, y0 + h), at(x0, y0 + h)};
        // The empty check spares the matrix work when no area is reserved. A skipped text is not
        // counted in the statistics.
        if (!textKeepOut_.empty() && overKeepOut(camera, corners)) continue;
        // Text images hold their top row first.
        static const engine::Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        quads_.quad(img->texture.id, corners, uv, t->color);
        ++stats.texts;
    }
}

}  // namespace desktop
