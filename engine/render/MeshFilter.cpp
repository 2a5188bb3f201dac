/*
 * Holds one mesh handle and a flag that tells whether the mesh in it is this filter's private
 * copy. Assigning a mesh, directly or through either reflected property, clears the flag, so the
 * next mesh() call clones again.
 */
#include "engine/render/MeshFilter.h"

#include "engine/reflect/TypeRegistry.h"

namespace engine {

MeshFilter::MeshFilter() = default;
MeshFilter::~MeshFilter() = default;

void MeshFilter::setSharedMesh(Mesh* mesh) {
    mesh_.reset(mesh);
    own_ = false;
}

Mesh& MeshFilter::mesh() {
    if (own_ && mesh_) return *mesh_;
    std::shared_ptr<Mesh> copy;
    if (Mesh* shared = mesh_.get()) {
        copy = shared->clone();
    } else {
        copy = SharedAsset::makeShared<Mesh>();
        copy->setName("Mesh");
    }
    // The flag set below makes later calls return this same copy; without it each call would clone
    // again and edits made through earlier references would be lost.
    mesh_.reset(copy.get());
    own_ = true;
    return *copy;
}

void MeshFilter::reflect(TypeBuilder<MeshFilter>& t) {
    t.property<Ref<Mesh>>(
         "mesh", [](const MeshFilter& f) { return Ref<Mesh>(f.sharedMesh()); },
         [](MeshFilter& f, const Ref<Mesh>& m) { f.setSharedMesh(m.get()); })
        // A shared primitive by name; empty leaves the mesh as it is.
        .property<std::string>(
            "primitive",
            [](const MeshFilter& f) {
                return f.sharedMesh() ? f.sharedMesh()->primitiveName() : std::string();
            },
            [](MeshFilter& f, const std::string& name) {
                if (!name.empty()) f.setSharedMesh(&Mesh::primitive(name));
            });
}

ENGINE_TYPE(MeshFilter, Component)

}  // namespace engine
