/*
 * Holds triangle meshes as parallel vertex arrays plus an index list, and builds the standard
 * shapes. Data arrives in two ways. Generators and callers use the setters, which throw on lists
 * that don't fit the vertices, so vertices go in first. Files fill the arrays through reflect() in
 * any order, and awake() then checks them together, logging and dropping what doesn't fit. Three
 * indices make a triangle, wound clockwise seen from its front; recalculateNormals() and the
 * generators depend on that order. primitive() keeps one shared mesh per name in the current
 * RenderWorld.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

namespace {

// These names must match the branches in primitive(), whose last else builds the quad: a name
// added here without a branch of its own would pass the check and come out as a quad.
constexpr std::string_view kPrimitiveNames[] = {"cube", "sphere", "cylinder", "cone", "plane", "quad"};

// buildGrid() divides by both counts, so zero cells would divide by zero.
void requireCells(const char* where, int a, int b) {
    if (a < 1 || b < 1)
        throw std::invalid_argument(
            fmt::format("[Mesh::{0}] needs at least one cell each way (got {1} × {2})", where, a, b));
}

void requireSegments(const char* where, int segments, int minimum) {
    if (segments < minimum)
        throw std::invalid_argument(
            fmt::format("[Mesh::{0}] needs at least {1} segments (got {2})", where, minimum, segments));
}

// Adds a grid on the XZ plane facing +Y; y of each vertex from `height` (nullptr: 0).
void buildGrid(Mesh& m, float width, float depth, int xCells, int zCells,
               const std::function<float(float, float)>* height) {
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    v.reserve(static_cast<size_t>((xCells + 1) * (zCells + 1)));
    for (int j = 0; j <= zCells; ++j) {
        for (int i = 0; i <= xCells; ++i) {
            // u and w run 0..1 and double as texture coordinates; subtracting 0.5 centres the grid
            // on the origin. With width 10 and two cells, x is -5, 0 and 5.
            const float u = static_cast<float>(i) / static_cast<float>(xCells);
            const float w = static_cast<float>(j) / static_cast<float>(zCells);
            const float x = (u - 0.5f) * width, z = (w - 0.5f) * depth;
            v.emplace_back(x, height ? (*height)(x, z) : 0.0f, z);
            uv.emplace_back(u, w);
        }
    }
    const auto at = [xCells](int i, int j) { return static_cast<std::uint32_t>(j * (xCells + 1) + i); };
    idx.reserve(static_cast<size_t>(xCells * zCells * 6));
    for (int j = 0; j < zCells; ++j) {
        for (int i = 0; i < xCells; ++i) {
            // a, b, c, d go round the cell as seen from above, and both triangles share the
            // diagonal a-c. A single cell gives a = 0, b = 2, c = 3, d = 1, so the indices are 0 2
            // 3 and 0 3 1, with cross(b - a, c - a) pointing to +Y.
            const std::uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            idx.insert(idx.end(), {a, b, c, a, c, d});
        }
    }
    // The vertices go first because setUvs() and setIndices() check against their count, and the
    // indices go before the normals because recalculateNormals() works from the triangles.
    m.setVertices(std::move(v));
    m.setUvs(std::move(uv));
    m.setIndices(std::move(idx));
    if (height)
        m.recalculateNormals();
    else
        m.setNormals(std::vector<Vector3>(m.vertices().size(), math::kUp));
}

}  // namespace

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

void Mesh::setVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    recalculateBounds();
    touch();
}

void Mesh::setNormals(std::vector<Vector3> normals) {
    // An empty list is accepted and means no normals. The check comes before the move, so a throw
    // leaves the old normals in place; setUvs() and setColors() work the same way.
    if (!normals.empty() && normals.size() != vertices_.size())
        throw std::invalid_argument(
            fmt::format("[Mesh::setNormals] {0} normals for {1} vertices", normals.size(), vertices_.size()));
    normals_ = std::move(normals);
    touch();
}

void Mesh::setUvs(std::vector<Vector2> uvs) {
    if (!uvs.empty() && uvs.size() != vertices_.size())
        throw std::invalid_argument(
            fmt::format("[Mesh::setUvs] {0} uvs for {1} vertices", uvs.size(), vertices_.size()));
    uvs_ = std::move(uvs);
    touch();
}

void Mesh::setColors(std::vector<Color> colors) {
    if (!colors.empty() && colors.size() != vertices_.size())
        throw std::invalid_argument(
            fmt::format("[Mesh::setColors] {0} colours for {1} vertices", colors.size(), vertices_.size()));
    colors_ = std::move(colors);
    touch();
}

// Shared by setIndices(), which lets the exception through, and awake(), which catches it. An
// empty list passes, and with 4 vertices the valid indices are 0 to 3.
void Mesh::validateIndices(const std::vector<std::uint32_t>& indices) const {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument(
            fmt::format("[Mesh::setIndices] {0} indices is not a whole number of triangles", indices.size()));
    for (std::uint32_t i : indices)
        if (i >= vertices_.size())
            throw std::invalid_argument(fmt::format(
                "[Mesh::setIndices] index {0} is past the last of {1} vertices", i, vertices_.size()));
}

void Mesh::setIndices(std::vector<std::uint32_t> indices) {
    validateIndices(indices);
    indices_ = std::move(indices);
    touch();
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    bounds_ = Bounds();
    touch();
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from the first vertex and not from zero, which would pull the origin into the box: x
    // values of 5 and 8 must give 5..8, not 0..8.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& p : vertices_) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    bounds_.setMinMax(mn, mx);
}

// Adds each triangle's face normal to its three corners and normalises the sums, so vertices
// shared between faces come out smooth. The indices are used without a range check, so they must
// already have passed validateIndices().
void Mesh::recalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3(0));
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const std::uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        // Unnormalised: longer for larger triangles, so big faces weigh more.
        const Vector3 face = math::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    // A vertex in no triangle, or whose faces cancel out, has a zero sum with no direction to
    // normalise; it gets kUp.
    for (Vector3& v : n) v = math::sqrMagnitude(v) > 0 ? math::normalized(v) : math::kUp;
    normals_ = std::move(n);
    touch();
}

std::shared_ptr<Mesh> Mesh::clone() const {
    auto m = makeShared<Mesh>();
    m->setName(name() + " (Instance)");
    m->vertices_ = vertices_;
    m->normals_ = normals_;
    m->uvs_ = uvs_;
    m->colors_ = colors_;
    m->indices_ = indices_;
    m->bounds_ = bounds_;
    return m;
}

// --- generators ---

std::shared_ptr<Mesh> Mesh::cube(float size) {
    auto m = makeShared<Mesh>();
    m->setName("Cube");
    const float h = size * 0.5f;
    // Per face: outward normal n and an in-face axis u; v = cross(u, n) so cross(v, u) = n,
    // which makes (p0, p1, p2) wind clockwise seen from outside.
    const Vector3 faces[6][2] = {{{1, 0, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}},
                                 {{0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {-1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}}};
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    // Each face gets four corners of its own, as a corner shared by three faces could hold only
    // one normal. That makes 24 vertices and 36 indices.
    for (const auto& f : faces) {
        const Vector3 nrm = f[0], u = f[1], w = math::cross(u, nrm);
        const auto base = static_cast<std::uint32_t>(v.size());
        const Vector3 c = nrm * h;
        v.insert(v.end(), {c - u * h - w * h, c - u * h + w * h, c + u * h + w * h, c + u * h - w * h});
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        n.insert(n.end(), 4, nrm);
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUvs(std::move(uv));
    m->setIndices(std::move(idx));
    return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
    requireSegments("sphere", segments, 3);
    // With one ring the same row would be both top and bottom, and the loop below would skip both
    // triangles of every cell.
    if (rings < 2)
        throw std::invalid_argument(fmt::format("[Mesh::sphere] needs at least 2 rings (got {0})", rings));
    auto m = makeShared<Mesh>();
    m->setName("Sphere");
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    for (int j = 0; j <= rings; ++j) {
        const float theta = math::kPi * static_cast<float>(j) / static_cast<float>(rings);  // from the top
        // i runs up to segments inclusive: the last column repeats the first one's position, but
        // with u = 1, so the texture doesn't run backwards across the seam.
        for (int i = 0; i <= segments; ++i) {
            const float phi = 2.0f * math::kPi * static_cast<float>(i) / static_cast<float>(segments);
            const Vector3 dir(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            v.push_back(dir * radius);
            n.push_back(dir);
            uv.emplace_back(static_cast<float>(i) / static_cast<float>(segments),
                            1.0f - static_cast<float>(j) / static_cast<float>(rings));
        }
    }
    const auto at = [segments](int i, int j) { return static_cast<std::uint32_t>(j * (segments + 1) + i); };
    std::vector<std::uint32_t> idx;
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            // Of a pole row's two triangles per cell, the one with two corners at the pole has no
            // area and is left out. With 3 segments and 2 rings, the top row adds 3 triangles and
            // the bottom row 3, so 6 in all.
            const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (j != rings - 1)
                idx.insert(idx.end(), {b, c, d});          // the bottom row's c and d meet at the pole
            if (j != 0) idx.insert(idx.end(), {a, b, d});  // the top row's a and b meet at the pole
        }
    }
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUvs(std::move(uv));
    m->setIndices(std::move(idx));
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    requireSegments("cylinder", segments, 3);
    auto m = makeShared<Mesh>();
    m->setName("Cylinder");
    const float h = height * 0.5f;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    // Side: a bottom and a top ring (the seam vertex repeated for the texture).
    for (int i = 0; i <= segments; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float phi = 2.0f * math::kPi * u;
        const Vector3 radial(std::cos(phi), 0, std::sin(phi));
        v.push_back(radial * radius + Vector3(0, -h, 0));
        v.push_back(radial * radius + Vector3(0, h, 0));
        n.insert(n.end(), 2, radial);
        uv.insert(uv.end(), {{u, 0}, {u, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        // a and b are at the bottom, d and c above them; vertices come in bottom/top pairs, hence
        // the 2 * i. The first segment gives 0 1 3 and 0 3 2, which face outward.
        const auto a = static_cast<std::uint32_t>(2 * i), d = a + 1, b = a + 2, c = a + 3;
        idx.insert(idx.end(), {a, d, c, a, c, b});
    }
    // Caps: a centre and a ring each.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? -h : h;
        const Vector3 nrm = cap == 0 ? math::kDown : math::kUp;
        // The caps start new vertices so that the rim keeps a hard edge, with radial normals on
        // the side and vertical ones here. With 3 segments the side takes 0..7, the bottom cap's
        // centre is 8 and its ring 9..12, and the top cap's centre is 13.
        const auto centre = static_cast<std::uint32_t>(v.size());
        v.emplace_back(0, y, 0);
        n.push_back(nrm);
        uv.emplace_back(0.5f, 0.5f);
        for (int i = 0; i <= segments; ++i) {
            const float phi = 2.0f * math::kPi * static_cast<float>(i) / static_cast<float>(segments);
            v.emplace_back(std::cos(phi) * radius, y, std::sin(phi) * radius);
            n.push_back(nrm);
            uv.emplace_back(0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi));
        }
        for (int i = 0; i < segments; ++i) {
            const auto k = centre + 1 + static_cast<std::uint32_t>(i);
            // The ring runs from +X towards +Z, which is clockwise seen from below; the top cap
            // swaps two corners to face up.
            if (cap == 0)
                idx.insert(idx.end(), {centre, k, k + 1});
            else
                idx.insert(idx.end(), {centre, k + 1, k});
        }
    }
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUvs(std::move(uv));
    m->setIndices(std::move(idx));
    return m;
}

std::shared_ptr<Mesh> Mesh::cone(float radius, float height, int segments) {
    requireSegments("cone", segments, 3);
    auto m = makeShared<Mesh>();
    m->setName("Cone");
    const float h = height * 0.5f;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    // Perpendicular to the slope, which runs from (radius, -h) in to (0, h), that is along
    // (-radius, height). With radius 3 and height 4, the normal at phi = 0 is (0.8, 0.6, 0), and
    // -3 * 0.8 + 4 * 0.6 = 0.
    const auto slantNormal = [&](float phi) {
        return math::normalized(Vector3(std::cos(phi) * height, radius, std::sin(phi) * height));
    };
    // Side: the base ring, then one apex vertex per segment (its normal at the segment's middle).
    for (int i = 0; i <= segments; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float phi = 2.0f * math::kPi * u;
        v.emplace_back(std::cos(phi) * radius, -h, std::sin(phi) * radius);
        n.push_back(slantNormal(phi));
        uv.emplace_back(u, 0.0f);
    }
    const auto apex0 = static_cast<std::uint32_t>(v.size());
    // A single shared apex could hold only one normal, though each segment slopes a different way.
    // With 4 segments the first apex vertex has u = 0.125 and so a normal turned 45 degrees from
    // +X.
    for (int i = 0; i < segments; ++i) {
        const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        v.emplace_back(0, h, 0);
        n.push_back(slantNormal(2.0f * math::kPi * u));
        uv.emplace_back(u, 1.0f);
        const auto a = static_cast<std::uint32_t>(i);
        idx.insert(idx.end(), {a, apex0 + a, a + 1});
    }
    // Base cap facing down.
    const auto centre = static_cast<std::uint32_t>(v.size());
    v.emplace_back(0, -h, 0);
    n.push_back(math::kDown);
    uv.emplace_back(0.5f, 0.5f);
    for (int i = 0; i <= segments; ++i) {
        const float phi = 2.0f * math::kPi * static_cast<float>(i) / static_cast<float>(segments);
        v.emplace_back(std::cos(phi) * radius, -h, std::sin(phi) * radius);
        n.push_back(math::kDown);
        uv.emplace_back(0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi));
    }
    for (int i = 0; i < segments; ++i) {
        const auto k = centre + 1 + static_cast<std::uint32_t>(i);
        idx.insert(idx.end(), {centre, k, k + 1});
    }
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUvs(std::move(uv));
    m->setIndices(std::move(idx));
    return m;
}

std::shared_ptr<Mesh> Mesh::plane(float width, float depth, int xCells, int zCells) {
    requireCells("plane", xCells, zCells);
    auto m = makeShared<Mesh>();
    m->setName("Plane");
    buildGrid(*m, width, depth, xCells, zCells, nullptr);
    return m;
}

std::shared_ptr<Mesh> Mesh::quad(float width, float height) {
    auto m = makeShared<Mesh>();
    m->setName("Quad");
    const float w = width * 0.5f, h = height * 0.5f;
    m->setVertices({{-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0}});
    // The quad faces -Z, so a camera looking along +Z sees its front; the index order 0 1 2 winds
    // to match.
    m->setNormals(std::vector<Vector3>(4, math::kBack));
    m->setUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->setIndices({0, 1, 2, 0, 2, 3});
    return m;
}

std::shared_ptr<Mesh> Mesh::terrain(float width, float depth, int xCells, int zCells,
                                    const std::function<float(float, float)>& height) {
    requireCells("terrain", xCells, zCells);
    // An empty std::function would throw bad_function_call in the middle of the build; testing it
    // here gives a clearer message. buildGrid() calls it once per vertex with x and z measured
    // from the terrain's centre.
    if (!height) throw std::invalid_argument("[Mesh::terrain] needs a height function");
    auto m = makeShared<Mesh>();
    m->setName("Terrain");
    buildGrid(*m, width, depth, xCells, zCells, &height);
    return m;
}

// Checks what reflect() stored unchecked, and logs instead of throwing, so a damaged file still
// gives a mesh with the parts that fit. The order matters: the indices must be valid before
// recalculateNormals() reads through them.
void Mesh::awake() {
    const std::string label = assetPath().empty() ? name() : assetPath();
    const auto dropIfBadLength = [&](auto& list, const char* what) {
        if (!list.empty() && list.size() != vertices_.size()) {
            Log::error(fmt::format("[Mesh::awake] mesh '{0}': {1} {2} for {3} vertices; ignoring them", label,
                                   list.size(), what, vertices_.size()));
            list.clear();
        }
    };
    dropIfBadLength(normals_, "normals");
    dropIfBadLength(uvs_, "uvs");
    dropIfBadLength(colors_, "colours");
    try {
        validateIndices(indices_);
    } catch (const std::invalid_argument& e) {
        Log::error(fmt::format("[Mesh::awake] mesh '{0}': {1}; the mesh has no triangles", label, e.what()));
        indices_.clear();
    }
    // Also rebuilds normals that were dropped above for their length.
    if (normals_.empty() && !indices_.empty()) recalculateNormals();
    recalculateBounds();
    touch();
}

bool Mesh::isPrimitiveName(std::string_view name) {
    for (std::string_view p : kPrimitiveNames)
        if (p == name) return true;
    return false;
}

Mesh& Mesh::primitive(std::string_view name) {
    if (!isPrimitiveName(name))
        throw std::invalid_argument(fmt::format(
            "[Mesh::primitive] unknown primitive '{0}' (cube, sphere, cylinder, cone, plane or quad)", name));
    RenderWorld& world = RenderWorld::current();
    const std::string key = "mesh:" + std::string(name);
    // The cast relies on keys starting with "mesh:" being used for meshes alone. Asking for "cube"
    // twice gives the same object, so a change to it shows wherever it is used.
    if (auto* found = world.findShared(key)) return static_cast<Mesh&>(*found);
    std::shared_ptr<Mesh> m;
    if (name == "cube")
        m = cube();
    else if (name == "sphere")
        m = sphere();
    else if (name == "cylinder")
        m = cylinder();
    else if (name == "cone")
        m = cone();
    else if (name == "plane")
        m = plane();
    else
        m = quad();
    m->primitive_ = std::string(name);
    // Taken before the move, after which m is not to be used; from then on the world's entry is
    // what keeps the mesh alive.
    Mesh& ref = *m;
    world.keepShared(key, std::move(m));
    return ref;
}

// Only the vertices go through their setter, which has no length to check. Were normals listed
// first, setNormals() would compare them with 0 vertices and throw.
void Mesh::reflect(TypeBuilder<Mesh>& t) {
    // Files give the arrays in any order, so these store as read; awake checks them together.
    t.property<std::vector<Vector3>>(
         "vertices", [](const Mesh& m) { return m.vertices_; },
         [](Mesh& m, const std::vector<Vector3>& v) { m.setVertices(v); })
        .property<std::vector<Vector3>>(
            "normals", [](const Mesh& m) { return m.normals_; },
            [](Mesh& m, const std::vector<Vector3>& v) { m.normals_ = v; })
        .property<std::vector<Vector2>>(
            "uvs", [](const Mesh& m) { return m.uvs_; },
            [](Mesh& m, const std::vector<Vector2>& v) { m.uvs_ = v; })
        .property<std::vector<Color>>(
            "colors", [](const Mesh& m) { return m.colors_; },
            [](Mesh& m, const std::vector<Color>& v) { m.colors_ = v; })
        .property<std::vector<std::uint32_t>>(
            "indices", [](const Mesh& m) { return m.indices_; },
            [](Mesh& m, const std::vector<std::uint32_t>& v) { m.indices_ = v; });
}

ENGINE_TYPE(Mesh, Asset)

}  // namespace engine
