/*
 * Looks up the MeshFilter on every call and caches nothing, so a mesh swapped there shows in both
 * mesh() and localBounds() at once.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshFilter.h"

namespace engine {

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

Mesh* MeshRenderer::mesh() const {
    const MeshFilter* f = getComponent<MeshFilter>();
    return f ? f->sharedMesh() : nullptr;
}

Bounds MeshRenderer::localBounds() const {
    const Mesh* m = mesh();
    return m ? m->bounds() : Bounds();
}

ENGINE_TYPE(MeshRenderer, Renderer)

}  // namespace engine
