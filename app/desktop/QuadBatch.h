#pragma once
// Textured, tinted quads gathered and drawn in as few calls as the textures allow: UI images and
// texts in pixel space, particles and world texts in world space. A texture change or flush()
// draws what is pending.

#include "app/desktop/GlProgram.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <vector>

namespace desktop {

class QuadBatch {
public:
    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Starts a run of quads transformed by `viewProj` (depth 0..1 projections).
    void begin(const engine::Matrix4x4& viewProj);
    // Corners in order bottom-left, bottom-right, top-right, top-left, with their texture coordinates.
    void quad(unsigned int texture, const engine::Vector3 (&corners)[4], const engine::Vector2 (&uvs)[4],
              const engine::Color& color);
    // An axis-aligned rectangle at z = 0 with uv (u0, v0) at its bottom-left corner and (u1, v1) at its
    // top-right.
    void rect(unsigned int texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1, const engine::Color& color);
    void flush();
    // Draw calls made so far (the frame reads the difference).
    [[nodiscard]] long long drawCalls() const noexcept { return drawCalls_; }
    [[nodiscard]] long long quadCount() const noexcept { return quads_; }

private:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
    };
    GlProgram program_;
    unsigned int vao_ = 0, vbo_ = 0;
    unsigned int texture_ = 0;
    std::vector<Vertex> vertices_;
    long long drawCalls_ = 0;
    long long quads_ = 0;
};

}  // namespace desktop
