#pragma once
// Draws the mesh of the MeshFilter on the same object with its materials.

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

class MeshRenderer : public Renderer {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    // The mesh drawn: the sibling MeshFilter's, or nullptr.
    [[nodiscard]] Mesh* mesh() const;
    // The mesh's bounds; a zero-size box at the object's origin when there is no mesh.
    [[nodiscard]] Bounds localBounds() const override;
};

}  // namespace engine
