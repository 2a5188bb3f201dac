#pragma once
// A triangle-mesh collider (terrain, map pieces). The mesh is given in the object's local space:
// vertices plus three indices per triangle, seen clockwise from the front (rays hit only front
// faces unless Physics::setQueriesHitBackfaces). A non-convex mesh suits static and kinematic
// objects; on a dynamic body the convex hull of the vertices is used.

#include "engine/physics/Collider.h"

#include <functional>

namespace engine {

class MeshCollider final : public Collider {
public:
    // Throws std::invalid_argument when the index count is not a multiple of 3 or an index is
    // out of range.
    void setMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    // A grid of cellsX × cellsZ quads covering `size` (X by Z) centred on the local origin, each
    // vertex at the height height(x, z) of its local coordinates; front faces look up.
    void setHeightFunction(const std::function<float(float x, float z)>& height, const Vector2& size,
                           int cellsX, int cellsZ);
    [[nodiscard]] const std::vector<Vector3>& vertices() const noexcept { return vertices_; }
    [[nodiscard]] const std::vector<int>& triangles() const noexcept { return triangles_; }

    [[nodiscard]] bool convex() const noexcept { return convex_; }
    void setConvex(bool convex);

    [[nodiscard]] ColliderShape shape() const override;
    static void reflect(TypeBuilder<MeshCollider>& t);

protected:
    [[nodiscard]] Bounds computeBounds() const override;

private:
    static void check(const std::vector<Vector3>& vertices, const std::vector<int>& triangles);

    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
};

}  // namespace engine
