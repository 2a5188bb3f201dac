/*
 * Collects textured, coloured quads as triangles and sends them to OpenGL in as few draw calls as
 * their order allows. begin() sets the matrix, quad() and rect() queue vertices, and flush() draws
 * what is queued with the current texture. Quads stay queued until a texture change, a begin() or
 * a flush(), so the caller must flush after the last one.
 */
#include "app/desktop/QuadBatch.h"

#include "app/desktop/GlApi.h"
#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace desktop {

namespace {
// The last line maps depth after the divide by w: 0 becomes -1, 0.5 becomes 0 and 1 stays 1.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;  // depth 0..1 -> OpenGL's -1..1
}
)";
// Fully transparent pixels are discarded, so they leave no depth behind either.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
    if (fragColor.a <= 0.0) discard;
}
)";
}  // namespace

QuadBatch::QuadBatch() : program_("quads", kVertex, kFragment) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // glVertexAttribPointer records the buffer bound at the time, so this precedes the attribute
    // setup. Indices 0, 1 and 2 match the shader's locations.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    program_.use();
    glUniform1i(program_.uniform("uTex"), 0);
}

QuadBatch::~QuadBatch() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void QuadBatch::begin(const engine::Matrix4x4& viewProj) {
    // Quads already queued belong to the previous matrix and must be drawn before it is replaced.
    flush();
    program_.use();
    glUniformMatrix4fv(program_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
}

void QuadBatch::quad(unsigned int texture, const engine::Vector3 (&p)[4], const engine::Vector2 (&uv)[4],
                     const engine::Color& c) {
    if (texture != texture_) {
        // Drawn before texture_ changes, since flush() binds texture_. Textures A, A, B, A thus
        // cost three draw calls, the last on a later flush.
        flush();
        texture_ = texture;
    }
    auto v = [&](int i) { return Vertex{p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a}; };
    // Two triangles wound the same way as the corners; culling is off for quads.
    ++quads_;
    // Corners must go round the outline: the triangles 0, 1, 2 and 0, 2, 3 share the diagonal from
    // 0 to 2.
    vertices_.push_back(v(0));
    vertices_.push_back(v(1));
    vertices_.push_back(v(2));
    vertices_.push_back(v(0));
    vertices_.push_back(v(2));
    vertices_.push_back(v(3));
}

void QuadBatch::rect(unsigned int texture, float x0, float y0, float x1, float y1, float u0, float v0,
                     float u1, float v1, const engine::Color& color) {
    const engine::Vector3 p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    const engine::Vector2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    quad(texture, p, uv, color);
}

void QuadBatch::flush() {
    // With nothing queued, no draw call is made or counted.
    if (vertices_.empty()) return;
    program_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
    glBindVertexArray(0);
}

}  // namespace desktop
