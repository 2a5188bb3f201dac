#pragma once
// The mesh a MeshRenderer on the same object draws (and a mesh collider may take its shape from).
// Like materials, meshes are shared: mesh() gives this filter its own copy on first use.
// In files: "mesh": {"$asset": "meshes/Rock.json"} or "primitive": "cube".

#include "engine/core/Component.h"
#include "engine/render/AssetHandle.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace engine {

template <class T>
class TypeBuilder;

class MeshFilter : public Component {
public:
    MeshFilter();
    ~MeshFilter() override;

    [[nodiscard]] Mesh* sharedMesh() const noexcept { return mesh_.get(); }
    void setSharedMesh(Mesh* mesh);
    void setSharedMesh(const std::shared_ptr<Mesh>& mesh) { setSharedMesh(mesh.get()); }
    // This filter's own copy of the mesh, made on first use (an empty mesh when there is none).
    Mesh& mesh();
    void setMesh(Mesh* mesh) { setSharedMesh(mesh); }
    void setMesh(const std::shared_ptr<Mesh>& mesh) { setSharedMesh(mesh.get()); }

    static void reflect(TypeBuilder<MeshFilter>& t);

private:
    AssetHandle<Mesh> mesh_;
    bool own_ = false;
};

}  // namespace engine
