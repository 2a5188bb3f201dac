#include "app/desktop/SceneRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderStats.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/WorldText.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace desktop {

namespace {

constexpr int kMaxDirectional = 4;
constexpr int kMaxLocal = 8;

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    // For a model matrix of rotation and scale, M * (n / s^2) is the inverse transpose times n.
    mat3 m = mat3(iModel);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-12)));
    vWorld = world.xyz;
    vUv = aUv;
    vColor = aColor * iColor;
    vEmission = iEmission.rgb;
    gl_Position = uViewProj * world;
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;  // depth 0..1 -> OpenGL's -1..1
}
)";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform sampler2D uTex;
uniform bool uLit;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDirection[4];   // the way the light travels
uniform vec3 uDirColor[4];
uniform int uLocalCount;
uniform vec4 uLocalPosRange[8];  // xyz position, w range
uniform vec3 uLocalColor[8];
uniform vec4 uLocalSpot[8];      // xyz direction, w cosine of the half angle (-2: point light)
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 rgb = base.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient;
        for (int i = 0; i < uDirCount; ++i) light += uDirColor[i] * max(dot(n, -uDirDirection[i]), 0.0);
        for (int i = 0; i < uLocalCount; ++i) {
            vec3 d = uLocalPosRange[i].xyz - vWorld;
            float dist = length(d);
            vec3 l = d / max(dist, 1e-5);
            float fall = clamp(1.0 - dist / uLocalPosRange[i].w, 0.0, 1.0);
            float k = fall * fall * max(dot(n, l), 0.0);
            if (uLocalSpot[i].w > -1.5) k *= smoothstep(uLocalSpot[i].w, mix(uLocalSpot[i].w, 1.0, 0.2), dot(-l, uLocalSpot[i].xyz));
            light += uLocalColor[i] * k;
        }
        rgb *= light;
    }
    fragColor = vec4(rgb + vEmission, base.a);
}
)";

Texture makeDisc() {
    constexpr int n = 64;
    std::vector<unsigned char> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                        dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp((1.0f - r) * 3.0f, 0.0f, 1.0f);
            unsigned char* p = &px[static_cast<size_t>(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(a * 255.0f);
        }
    return TextureCache::create(n, n, px.data(), false);
}

engine::Vector3 rgbOf(const engine::Color& c, float intensity) {
    return {c.r * intensity, c.g * intensity, c.b * intensity};
}

}  // namespace

SceneRenderer::SceneRenderer(TextureCache& textures, TextRenderer& text, QuadBatch& quads)
    : textures_(textures), text_(text), quads_(quads), meshProgram_("mesh", kMeshVertex, kMeshFragment) {
    glGenBuffers(1, &instanceBuffer_);
    meshProgram_.use();
    glUniform1i(meshProgram_.uniform("uTex"), 0);
    disc_ = makeDisc();
}

SceneRenderer::~SceneRenderer() {
    glDeleteBuffers(1, &instanceBuffer_);
    TextureCache::destroy(disc_);
}

void SceneRenderer::render(const engine::RenderWorld& world, int width, int height, long long frame,
                           engine::RenderStats& stats) {
    buildMilliseconds_ = 0;
    glEnable(GL_SCISSOR_TEST);
    const std::vector<engine::Camera*> cameras = engine::Camera::allCameras();
    if (cameras.empty()) {
        // Nothing renders the scene: black, like a camera-less screen on a phone.
        glViewport(0, 0, width, height);
        glScissor(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (engine::Camera* camera : cameras) drawCamera(world, *camera, width, height, frame, stats);
    stats.cameras += static_cast<int>(cameras.size());
    glDisable(GL_SCISSOR_TEST);
    if (frame % 60 == 0) meshes_.sweep(frame);
}

void SceneRenderer::drawCamera(const engine::RenderWorld& world, engine::Camera& camera, int width,
                               int height, long long frame, engine::RenderStats& stats) {
    // The camera's rectangle in pixels of this drawable (the screen size the camera knows may lag a
    // resize by a frame, so the normalised rectangle is applied here).
    const engine::Rect r = camera.rect;
    const int x0 = static_cast<int>(std::lround(std::clamp(r.x, 0.0f, 1.0f) * static_cast<float>(width)));
    const int y0 = static_cast<int>(std::lround(std::clamp(r.y, 0.0f, 1.0f) * static_cast<float>(height)));
    const int x1 =
        static_cast<int>(std::lround(std::clamp(r.x + r.width, 0.0f, 1.0f) * static_cast<float>(width)));
    const int y1 =
        static_cast<int>(std::lround(std::clamp(r.y + r.height, 0.0f, 1.0f) * static_cast<float>(height)));
    if (x1 <= x0 || y1 <= y0) return;
    glViewport(x0, y0, x1 - x0, y1 - y0);
    glScissor(x0, y0, x1 - x0, y1 - y0);

    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case engine::CameraClearFlags::Skybox:
            glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case engine::CameraClearFlags::SolidColor: {
            const engine::Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case engine::CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case engine::CameraClearFlags::Nothing:
            break;
    }

    const engine::Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const auto buildStart = std::chrono::steady_clock::now();
    builder_.build(world.renderers(), camera, list_);
    buildMilliseconds_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
    stats.renderersDrawn += static_cast<int>(list_.instances.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (!list_.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.instances.size() * sizeof(InstanceData)),
                     list_.instances.data(), GL_STREAM_DRAW);
        meshProgram_.use();
        glUniformMatrix4fv(meshProgram_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        setLights(world);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        drawBatches(false, frame, stats);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawBatches(true, frame, stats);
        glBindVertexArray(0);
    }

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const long long quadCalls = quads_.drawCalls();
    quads_.begin(viewProj);
    drawParticles(world, camera, stats);
    drawWorldTexts(world, camera, stats);
    quads_.flush();
    stats.drawCalls += static_cast<int>(quads_.drawCalls() - quadCalls);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void SceneRenderer::setLights(const engine::RenderWorld& world) {
    float dirDirection[kMaxDirectional * 3] = {}, dirColor[kMaxDirectional * 3] = {};
    float localPos[kMaxLocal * 4] = {}, localColor[kMaxLocal * 3] = {}, localSpot[kMaxLocal * 4] = {};
    int dirs = 0, locals = 0;
    for (const engine::Light* light : world.lights()) {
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
    glUniform3f(meshProgram_.uniform("uAmbient"), kAmbient.x, kAmbient.y, kAmbient.z);
    glUniform1i(meshProgram_.uniform("uDirCount"), dirs);
    glUniform3fv(meshProgram_.uniform("uDirDirection"), kMaxDirectional, dirDirection);
    glUniform3fv(meshProgram_.uniform("uDirColor"), kMaxDirectional, dirColor);
    glUniform1i(meshProgram_.uniform("uLocalCount"), locals);
    glUniform4fv(meshProgram_.uniform("uLocalPosRange"), kMaxLocal, localPos);
    glUniform3fv(meshProgram_.uniform("uLocalColor"), kMaxLocal, localColor);
    glUniform4fv(meshProgram_.uniform("uLocalSpot"), kMaxLocal, localSpot);
}

void SceneRenderer::drawBatches(bool transparent, long long frame, engine::RenderStats& stats) {
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : list_.batches) {
        if (b.transparent != transparent || !b.mesh) continue;
        const GpuMeshCache::Entry& e = meshes_.bind(*b.mesh, frame);
        GpuMeshCache::bindInstances(instanceBuffer_, b.first);
        glBindTexture(GL_TEXTURE_2D, textures_.get(b.texture).id);
        glUniform1i(meshProgram_.uniform("uLit"), b.lit ? 1 : 0);
        // Front faces wind clockwise; a mirroring transform turns them around.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats.drawCalls;
        stats.triangles += static_cast<std::int64_t>(e.indexCount / 3) * b.count;
        stats.vertices += static_cast<std::int64_t>(b.mesh->vertexCount()) * b.count;
    }
}

void SceneRenderer::drawParticles(const engine::RenderWorld& world, const engine::Camera& camera,
                                  engine::RenderStats& stats) {
    const engine::Transform& cam = camera.transform();
    const engine::Vector3 right = cam.right(), up = cam.up();
    static const engine::Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const engine::ParticleSystem* ps : world.particleSystems()) {
        if (!ps->isActiveAndEnabled() || ps->particles().empty()) continue;
        if (!camera.drawsLayer(ps->sceneObject().layer())) continue;
        for (const engine::Particle& p : ps->particles()) {
            const engine::Vector3 c = ps->worldPosition(p);
            const float h = p.size * 0.5f;
            const engine::Vector3 corners[4] = {c - right * h - up * h, c + right * h - up * h,
                                                c + right * h + up * h, c - right * h + up * h};
            quads_.quad(disc_.id, corners, uv, p.color);
        }
        stats.particles += ps->particleCount();
    }
}

void SceneRenderer::drawWorldTexts(const engine::RenderWorld& world, const engine::Camera& camera,
                                   engine::RenderStats& stats) {
    // Sorted by their sorting order (stable: enabling order among equals).
    std::vector<const engine::WorldText*> texts;
    for (const engine::WorldText* t : world.worldTexts())
        if (t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0 &&
            camera.drawsLayer(t->sceneObject().layer()))
            texts.push_back(t);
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
        const float unitsPerPixel = lineHeight / static_cast<float>(text_.lineSkip(kPixelSize));
        const float w = static_cast<float>(img->width) * unitsPerPixel;
        const float h = static_cast<float>(img->height) * unitsPerPixel;
        const float x0 = t->alignment == engine::TextAlignment::Left    ? 0.0f
                         : t->alignment == engine::TextAlignment::Right ? -w
                                                                        : -w * 0.5f;
        const float y0 = -h * 0.5f;
        const engine::Transform& tr = t->transform();
        const engine::Quaternion rot = t->facingRotation(&camera);
        const engine::Vector3 scale = tr.lossyScale();
        const engine::Vector3 origin = tr.position();
        auto at = [&](float x, float y) { return origin + rot * (scale * engine::Vector3(x, y, 0)); };
        const engine::Vector3 corners[4] = {at(x0, y0), at(x0 + w, y0), at(x0 + w, y0 + h), at(x0, y0 + h)};
        // Text images hold their top row first.
        static const engine::Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        quads_.quad(img->texture.id, corners, uv, t->color);
        ++stats.texts;
    }
}

}  // namespace desktop
