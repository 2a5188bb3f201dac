/*
 * Packs a mesh's separate vertex lists into one interleaved buffer and keeps the result on the
 * GPU, keyed by the mesh's address. A draw first calls bind(), which uploads if needed and leaves
 * the vertex array bound, then bindInstances(), which writes the instance pointers into that same
 * vertex array. The frame number passed to bind() is what sweep() later measures idleness against,
 * so both need the same counter.
 */
#include "app/desktop/GpuMeshCache.h"

#include "app/desktop/DrawList.h"

#include "app/desktop/GlApi.h"

#include <cstddef>
#include <vector>

namespace desktop {

namespace {
// Twelve floats without gaps, 48 bytes: position at 0, normal at 12, uv at 24, colour at 32. The
// attribute pointers in upload() must match the component counts here.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};
}  // namespace

GpuMeshCache::~GpuMeshCache() {
    for (auto& [mesh, e] : entries_) release(e);
}

// Zeroing the names makes a second call harmless and makes the entry look like one that was never
// uploaded.
void GpuMeshCache::release(Entry& e) {
    if (e.ebo) glDeleteBuffers(1, &e.ebo);
    if (e.vbo) glDeleteBuffers(1, &e.vbo);
    if (e.vao) glDeleteVertexArrays(1, &e.vao);
    e.vao = e.vbo = e.ebo = 0;
}

void GpuMeshCache::upload(Entry& e, const engine::Mesh& mesh) {
    const auto& pos = mesh.vertices();
    const auto& nrm = mesh.normals();
    const auto& uvs = mesh.uvs();
    const auto& col = mesh.colors();
    // The positions decide the vertex count. A shorter normal, uv or colour list is filled up with
    // straight up, zero or white.
    std::vector<Vertex> vertices(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        Vertex& v = vertices[i];
        v.position[0] = pos[i].x, v.position[1] = pos[i].y, v.position[2] = pos[i].z;
        const engine::Vector3 n = i < nrm.size() ? nrm[i] : engine::Vector3(0, 1, 0);
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        const engine::Vector2 t = i < uvs.size() ? uvs[i] : engine::Vector2(0);
        v.uv[0] = t.x, v.uv[1] = t.y;
        const engine::Color c = i < col.size() ? col[i] : engine::Color::white();
        v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
    }
    // A repeated upload keeps the same GL names and only replaces the buffers' contents.
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ebo);
    }
    // The vertex array is bound first because it records the index buffer binding and the
    // attribute pointers set below.
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    // Divisor 1 moves these attributes on once per instance instead of once per vertex. They have
    // no pointers until bindInstances() sets them, so that call must come before a draw.
    for (GLuint a = 4; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    e.indexCount = static_cast<int>(mesh.indices().size());
    e.version = mesh.version();
    e.mesh.reset(&mesh);
}

const GpuMeshCache::Entry& GpuMeshCache::bind(const engine::Mesh& mesh, long long frame) {
    // A mesh seen for the first time gets an empty entry here; its zero vertex array then leads to
    // the upload.
    Entry& e = entries_[&mesh];
    // A different mesh at the address of a destroyed one, or new content: upload again.
    if (!e.vao || e.mesh.get() != &mesh || e.version != mesh.version()) {
        upload(e, mesh);
    } else {
        glBindVertexArray(e.vao);
    }
    e.lastUsed = frame;
    return e;
}

void GpuMeshCache::bindInstances(unsigned int buffer, int first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    // A matrix attribute takes four locations, one per column: column 2 goes to location 6, two
    // Vector4 sizes into the model matrix.
    for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(
            4 + col, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(InstanceData, model) + col * sizeof(engine::Vector4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, emission)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, params)));
}

void GpuMeshCache::sweep(long long frame, long long maxIdleFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With 600 idle frames allowed, a mesh last bound in frame 100 stays through frame 700 and
        // goes in 701.
        if (!it->second.mesh.get() || frame - it->second.lastUsed > maxIdleFrames) {
            release(it->second);
            // erase() returns the next entry, so the loop must not advance the iterator itself
            // here.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
