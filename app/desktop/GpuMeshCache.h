#pragma once
// The GPU copies of engine meshes: one vertex array per mesh with interleaved vertex data and an
// index buffer, uploaded on first use and again whenever the mesh's version moves. Copies of
// meshes that are gone or unused for a while are released by sweep().
//
// Vertex attributes: 0 position, 1 normal, 2 uv, 3 colour (white when the mesh has none);
// 4..7 the instance's model matrix, 8 its colour, 9 its emission, 10 its parameters, read from
// the instance buffer given to bindInstances().

#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"

#include <unordered_map>

namespace desktop {

class GpuMeshCache {
public:
    struct Entry {
        engine::Ref<const engine::Mesh> mesh;
        std::uint32_t version = 0;
        unsigned int vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        long long lastUsed = 0;
    };

    GpuMeshCache() = default;
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // The uploaded copy of `mesh` (uploading it now when missing or stale); its vertex array is bound.
    const Entry& bind(const engine::Mesh& mesh, long long frame);
    // Points the instance attributes of the bound vertex array at `buffer`, starting at instance `first`.
    static void bindInstances(unsigned int buffer, int first);
    // Releases copies of destroyed meshes and of meshes not drawn for `maxIdleFrames` frames.
    void sweep(long long frame, long long maxIdleFrames = 600);
    [[nodiscard]] size_t size() const noexcept { return entries_.size(); }

private:
    static void upload(Entry& e, const engine::Mesh& mesh);
    static void release(Entry& e);
    std::unordered_map<const engine::Mesh*, Entry> entries_;
};

}  // namespace desktop
