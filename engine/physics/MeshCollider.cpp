/*
 * Holds a triangle mesh and offers it to the physics code as a ColliderShape that points at its
 * own vectors. setMesh, setHeightFunction and a real change in setConvex store the new state and
 * then call shapeChanged. The two reflected list setters also end there but skip check(), because
 * vertices and triangles arrive one after the other and may disagree in between;
 * PhysicsWorld::Impl::buildMesh validates its own copy before using it.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

// Two empty lists pass, so setMesh can also clear the mesh.
void MeshCollider::check(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument(
            fmt::format("[MeshCollider::setMesh] {0} indices do not make whole triangles", triangles.size()));
    for (int i : triangles)
        if (i < 0 || i >= static_cast<int>(vertices.size()))
            throw std::invalid_argument(fmt::format(
                "[MeshCollider::setMesh] index {0} is outside the {1} vertices", i, vertices.size()));
}

void MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    // Checking before either move means a throw leaves the old mesh in place.
    check(vertices, triangles);
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    shapeChanged();
}

void MeshCollider::setHeightFunction(const std::function<float(float x, float z)>& height,
                                     const Vector2& size, int cellsX, int cellsZ) {
    if (cellsX < 1 || cellsZ < 1)
        throw std::invalid_argument(
            "[MeshCollider::setHeightFunction] the grid needs at least one cell each way");
    if (!height) throw std::invalid_argument("[MeshCollider::setHeightFunction] no height function");
    std::vector<Vector3> v;
    v.reserve(static_cast<size_t>((cellsX + 1) * (cellsZ + 1)));
    for (int j = 0; j <= cellsZ; ++j) {
        // size.y is the extent along Z. With size.y = 10 and cellsZ = 4, j = 1 gives 10 * (0.25 -
        // 0.5) = -2.5.
        const float z = size.y * (static_cast<float>(j) / static_cast<float>(cellsZ) - 0.5f);
        for (int i = 0; i <= cellsX; ++i) {
            const float x = size.x * (static_cast<float>(i) / static_cast<float>(cellsX) - 0.5f);
            v.emplace_back(x, height(x, z), z);
        }
    }
    std::vector<int> t;
    t.reserve(static_cast<size_t>(cellsX * cellsZ * 6));
    const int row = cellsX + 1;
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            // With cellsX = 2 a row has 3 vertices, so cell j = 1, i = 0 has corners 3, 4, 6 and 7
            // and yields triangles 3,6,4 and 4,6,7.
            const int v00 = j * row + i, v10 = v00 + 1, v01 = v00 + row, v11 = v01 + 1;
            // Clockwise seen from above: the front faces look up.
            t.insert(t.end(), {v00, v01, v10, v10, v01, v11});
        }
    }
    // The grid is built in locals, so an exception from height() leaves the old mesh untouched.
    vertices_ = std::move(v);
    triangles_ = std::move(t);
    shapeChanged();
}

void MeshCollider::setConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    shapeChanged();
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // These point at members, so they hold only while this collider lives.
    s.vertices = &vertices_;
    s.triangles = &triangles_;
    s.convex = convex_;
    return s;
}

Bounds MeshCollider::computeBounds() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    // Without vertices the loop would leave lo at +infinity and hi at -infinity; a zero-size box
    // at the centre stands in.
    if (vertices_.empty()) return Bounds(Vector3(m * Vector4(center(), 1.0f)), Vector3(0));
    Vector3 lo(INFINITY), hi(-INFINITY);
    for (const Vector3& v : vertices_) {
        const Vector3 w(m * Vector4(center() + v, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    Bounds b;
    b.setMinMax(lo, hi);
    return b;
}

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.property<bool>(
         "convex", [](const MeshCollider& c) { return c.convex(); },
         [](MeshCollider& c, const bool& v) { c.setConvex(v); })
        .property<std::vector<Vector3>>(
            "vertices", [](const MeshCollider& c) { return c.vertices(); },
            [](MeshCollider& c, const std::vector<Vector3>& v) {
                c.vertices_ = v;
                c.shapeChanged();
            })
        .property<std::vector<int>>(
            "triangles", [](const MeshCollider& c) { return c.triangles(); },
            [](MeshCollider& c, const std::vector<int>& v) {
                c.triangles_ = v;
                c.shapeChanged();
            });
}

ENGINE_TYPE(MeshCollider, Collider)

}  // namespace engine
