#pragma once
// Triangle geometry: positions, normals, texture coordinates, optional vertex colours and a list
// of indices, three per triangle. Front faces wind clockwise seen from the front, so for a
// triangle (a, b, c) the vector cross(b − a, c − a) points out of its front side.
//
// Meshes come from files ({"type": "Mesh", "fields": {"vertices": [...], "indices": [...]}}),
// from the shared primitives (Mesh::primitive("cube")) or from the generators below, which
// return run-time meshes owned by whoever holds them.

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/render/SharedAsset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class Mesh : public SharedAsset {
public:
    Mesh();
    ~Mesh() override;

    [[nodiscard]] const std::vector<Vector3>& vertices() const noexcept { return vertices_; }
    [[nodiscard]] const std::vector<Vector3>& normals() const noexcept { return normals_; }
    [[nodiscard]] const std::vector<Vector2>& uvs() const noexcept { return uvs_; }
    [[nodiscard]] const std::vector<Color>& colors() const noexcept { return colors_; }
    [[nodiscard]] const std::vector<std::uint32_t>& indices() const noexcept { return indices_; }
    [[nodiscard]] int vertexCount() const noexcept { return static_cast<int>(vertices_.size()); }
    [[nodiscard]] int triangleCount() const noexcept { return static_cast<int>(indices_.size() / 3); }
    // Local bounds of the vertices; kept current by setVertices.
    [[nodiscard]] const Bounds& bounds() const noexcept { return bounds_; }

    // Setting the vertices recalculates the bounds. Normals, uvs and colours are either empty or
    // one per vertex; indices must name existing vertices and come in threes. Bad data throws
    // std::invalid_argument naming the problem.
    void setVertices(std::vector<Vector3> vertices);
    void setNormals(std::vector<Vector3> normals);
    void setUvs(std::vector<Vector2> uvs);
    void setColors(std::vector<Color> colors);
    void setIndices(std::vector<std::uint32_t> indices);
    void clear();
    // Smooth normals: area-weighted face normals summed per vertex.
    void recalculateNormals();
    void recalculateBounds();

    // The primitive's name when this is one of the shared primitives, else empty.
    [[nodiscard]] const std::string& primitiveName() const noexcept { return primitive_; }

    // A run-time copy (name + " (Instance)").
    [[nodiscard]] std::shared_ptr<Mesh> clone() const;

    // --- generators (run-time meshes, centred on the origin unless said otherwise) ---
    // A cube of edge `size`: 24 vertices (4 per face, for flat normals), 12 triangles.
    static std::shared_ptr<Mesh> cube(float size = 1.0f);
    // A UV sphere: (segments + 1) × (rings + 1) vertices; one triangle per segment at each pole.
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // An upright cylinder (axis Y) with capped ends.
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // An upright cone: base at −height/2, apex at +height/2, capped base.
    static std::shared_ptr<Mesh> cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
    // A flat grid on the XZ plane facing +Y: (xCells + 1) × (zCells + 1) vertices.
    static std::shared_ptr<Mesh> plane(float width = 10.0f, float depth = 10.0f, int xCells = 10,
                                       int zCells = 10);
    // A unit quad on the XY plane facing −Z (towards a camera looking along +Z).
    static std::shared_ptr<Mesh> quad(float width = 1.0f, float height = 1.0f);
    // A grid on the XZ plane like plane(), each vertex raised to height(x, z) of its local x and z.
    static std::shared_ptr<Mesh> terrain(float width, float depth, int xCells, int zCells,
                                         const std::function<float(float x, float z)>& height);

    // The shared primitive of this runtime: "cube", "sphere", "cylinder", "cone", "plane" or
    // "quad" with the generators' defaults. Throws std::invalid_argument for other names.
    static Mesh& primitive(std::string_view name);
    [[nodiscard]] static bool isPrimitiveName(std::string_view name);

    // A mesh read from a file is checked here: arrays of the wrong length and indices past the
    // vertices are dropped with a logged error; missing normals are calculated.
    void awake() override;

    static void reflect(TypeBuilder<Mesh>& t);

private:
    void validateIndices(const std::vector<std::uint32_t>& indices) const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<std::uint32_t> indices_;
    Bounds bounds_;
    std::string primitive_;
};

}  // namespace engine
