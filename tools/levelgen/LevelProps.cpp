#include "tools/levelgen/LevelProps.h"

#include "tools/levelgen/SceneBuilder.h"

#include <array>
#include <functional>

namespace levelgen {

namespace {

constexpr float kPi = 3.14159265358979f;

using V3 = std::array<float, 3>;
using Rgb = std::array<float, 3>;

V3 add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 scale(V3 a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V3 normalise(V3 a) {
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return l > 1e-6f ? scale(a, 1 / l) : V3{0, 1, 0};
}

// Triangles with their own vertices (flat shading), each corner with its colour.
class PropMesh {
public:
    // Where the parts added from now on go: scaled by `k` (positive), pitched by `pitch` degrees
    // about X (positive tips +Z down), then moved by `at`; as a child object with that position,
    // rotation and scale would stand.
    void place(V3 at, V3 k = {1, 1, 1}, float pitch = 0) {
        at_ = at;
        k_ = k;
        pitch_ = pitch * kPi / 180.0f;
    }
    void triangle(V3 a, V3 b, V3 c, Rgb ca, Rgb cb, Rgb cc) {
        a = placed(a), b = placed(b), c = placed(c);
        // Front faces wind clockwise seen from the front: cross(b - a, c - a) points out.
        const V3 n = normalise(cross(sub(b, a), sub(c, a)));
        for (const auto& [p, col] : {std::pair{a, ca}, std::pair{b, cb}, std::pair{c, cc}}) {
            indices_.push_back(static_cast<int>(vertices_.size()));
            vertices_.push_back(vec(p[0], p[1], p[2]));
            normals_.push_back(vec(n[0], n[1], n[2]));
            colors_.push_back(Json::array({r3(col[0]), r3(col[1]), r3(col[2]), 1}));
        }
    }
    void triangle(V3 a, V3 b, V3 c, Rgb col) { triangle(a, b, c, col, col, col); }
    void quad(V3 a, V3 b, V3 c, V3 d, Rgb col) {
        triangle(a, b, c, col);
        triangle(a, c, d, col);
    }
    // A box from its centre and half sizes, each face seen from outside.
    void box(V3 c, V3 h, Rgb col) {
        const auto p = [&](float sx, float sy, float sz) { return V3{c[0] + sx * h[0], c[1] + sy * h[1], c[2] + sz * h[2]}; };
        quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), col);        // top
        quad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), col);    // bottom
        quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), col);        // +z
        quad(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), col);    // -z
        quad(p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), col);        // +x
        quad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), col);    // -x
    }
    // An upright cylinder; `colour` picks each side quad's colour from its angle and height.
    void cylinder(V3 base, float radius, float height, int segments, int bands,
                  const std::function<Rgb(float angle, float y)>& colour, Rgb capColour) {
        const auto at = [&](int s, float y) {
            const float a = 2 * kPi * static_cast<float>(s) / segments;
            return V3{base[0] + radius * std::cos(a), base[1] + y, base[2] + radius * std::sin(a)};
        };
        const V3 top = add(base, {0, height, 0});
        for (int s = 0; s < segments; ++s) {
            for (int b = 0; b < bands; ++b) {
                const float y0 = height * b / bands, y1 = height * (b + 1) / bands;
                const Rgb col = colour(2 * kPi * (s + 0.5f) / segments, (y0 + y1) * 0.5f);
                quad(at(s, y0), at(s, y1), at(s + 1, y1), at(s + 1, y0), col);
            }
            triangle(top, at(s + 1, height), at(s, height), capColour);
            triangle(base, at(s, 0), at(s + 1, 0), capColour);
        }
    }
    // A tapered strand from `root` through `bend` to `tip`: three narrowing sides, a point at the end.
    void strand(V3 root, V3 bend, V3 tip, float width, Rgb rootColour, Rgb tipColour) {
        const auto ring = [&](V3 c, float w, int k) {
            const float a = 2 * kPi * k / 3.0f;
            return V3{c[0] + w * std::cos(a), c[1], c[2] + w * std::sin(a)};
        };
        const Rgb mid{(rootColour[0] + tipColour[0]) * 0.5f, (rootColour[1] + tipColour[1]) * 0.5f,
                      (rootColour[2] + tipColour[2]) * 0.5f};
        for (int k = 0; k < 3; ++k) {
            const V3 r0 = ring(root, width, k), r1 = ring(root, width, k + 1);
            const V3 b0 = ring(bend, width * 0.55f, k), b1 = ring(bend, width * 0.55f, k + 1);
            triangle(r0, b0, b1, rootColour, mid, mid);
            triangle(r0, b1, r1, rootColour, mid, rootColour);
            triangle(b0, tip, b1, mid, tipColour, mid);
        }
    }
    // A cone standing on its base, its apex up, `segments` sides.
    void cone(V3 centre, float radius, float height, int segments, Rgb col) {
        const V3 apex{centre[0], centre[1] + height * 0.5f, centre[2]}, base{centre[0], centre[1] - height * 0.5f, centre[2]};
        const auto at = [&](int s) {
            const float a = 2 * kPi * static_cast<float>(s) / segments;
            return V3{base[0] + radius * std::cos(a), base[1], base[2] + radius * std::sin(a)};
        };
        for (int s = 0; s < segments; ++s) {
            triangle(at(s), apex, at(s + 1), col);
            triangle(base, at(s + 1), at(s), col);
        }
    }
    [[nodiscard]] GeneratedFile file(const std::string& name) const {
        return at(fmt::format("{0}/{1}.json", kPropsFolder, name));
    }
    [[nodiscard]] GeneratedFile at(const std::string& path) const {
        Json mesh{{"type", "Mesh"},
                  {"fields", {{"vertices", vertices_}, {"normals", normals_}, {"colors", colors_}, {"indices", indices_}}}};
        return {path, mesh.dump() + "\n"};
    }

private:
    [[nodiscard]] V3 placed(V3 p) const {
        p = {p[0] * k_[0], p[1] * k_[1], p[2] * k_[2]};
        const float c = std::cos(pitch_), s = std::sin(pitch_);
        return add(at_, {p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c});
    }

    V3 at_{0, 0, 0}, k_{1, 1, 1};
    float pitch_ = 0;
    Json vertices_ = Json::array(), normals_ = Json::array(), colors_ = Json::array(), indices_ = Json::array();
};

constexpr Rgb kWhite{0.96f, 0.95f, 0.92f};
constexpr Rgb kRed{0.85f, 0.2f, 0.2f};
constexpr Rgb kBlue{0.2f, 0.4f, 0.85f};
constexpr Rgb kWood{0.62f, 0.42f, 0.24f};
constexpr Rgb kSteel{0.6f, 0.63f, 0.68f};
constexpr Rgb kDark{0.16f, 0.16f, 0.18f};
constexpr Rgb kYellow{0.98f, 0.78f, 0.2f};

// A tuft: a dozen strands springing from one root and curling outward, dark at the root and light
// at the tips (the level's hair material tints them). Its local height is about 1.6.
GeneratedFile hairTuft() {
    PropMesh m;
    SplitMix rng(7);
    for (int s = 0; s < 12; ++s) {
        const float a = 2 * kPi * (static_cast<float>(s) + static_cast<float>(rng.range(-0.3, 0.3))) / 12.0f;
        const float reach = s % 3 == 0 ? 0.15f : static_cast<float>(rng.range(0.35, 0.7));
        const float h = static_cast<float>(rng.range(1.1, 1.7)) * (1.0f - reach * 0.3f);
        const V3 root{0.12f * std::cos(a), 0, 0.12f * std::sin(a)};
        const V3 bend{reach * 0.45f * std::cos(a), h * 0.6f, reach * 0.45f * std::sin(a)};
        const V3 tip{reach * std::cos(a + 0.25f), h, reach * std::sin(a + 0.25f)};
        m.strand(root, bend, tip, 0.1f, {0.5f, 0.5f, 0.5f}, {1, 1, 1});
    }
    return m.file("HairTuft");
}

// Stacked hair: a bundle of strands lying along X, tied by a light band in the middle.
GeneratedFile hairBundle() {
    PropMesh m;
    SplitMix rng(11);
    for (int s = 0; s < 9; ++s) {
        const float a = 2 * kPi * s / 9.0f;
        const float y = 0.28f * std::sin(a), z = 0.28f * std::cos(a);
        const float len = static_cast<float>(rng.range(0.4, 0.55));
        const float k = 0.62f + 0.5f * (y + 0.3f) * 0.6f;
        const Rgb shade{k, k, k};
        m.box({0, y, z}, {len, 0.14f, 0.14f}, shade);
    }
    m.box({0, 0, 0}, {0.09f, 0.42f, 0.42f}, {1, 1, 0.95f});  // the band, lighter than the strands
    return m.file("HairBundle");
}

// The barber's pole: red, white and blue stripes winding up a white post with dark caps.
GeneratedFile barberPole() {
    PropMesh m;
    m.cylinder({0, 0, 0}, 0.22f, 2.2f, 16, 22,
               [](float angle, float y) {
                   const float t = std::fmod(angle / (2 * kPi) * 3.0f + y * 1.6f, 3.0f);
                   return t < 1 ? kRed : t < 2 ? kWhite : kBlue;
               },
               kWhite);
    m.cylinder({0, -0.2f, 0}, 0.3f, 0.2f, 12, 1, [](float, float) { return kDark; }, kDark);
    m.cylinder({0, 2.2f, 0}, 0.3f, 0.2f, 12, 1, [](float, float) { return kDark; }, kDark);
    return m.file("BarberPole");
}

// The shop's awning: a sloped canopy of red and white stripes with a scalloped front.
void addAwning(PropMesh& m) {
    const int stripes = 8;
    const float w = 3.6f, depth = 1.2f, drop = 0.5f;
    for (int i = 0; i < stripes; ++i) {
        const float x0 = -w / 2 + w * i / stripes, x1 = -w / 2 + w * (i + 1) / stripes;
        const Rgb col = i % 2 ? kWhite : kRed;
        // Sloping down toward +Z (the front), seen from above and from below.
        m.quad({x0, 0, 0}, {x0, -drop, depth}, {x1, -drop, depth}, {x1, 0, 0}, col);
        m.quad({x1, 0, 0}, {x1, -drop, depth}, {x0, -drop, depth}, {x0, 0, 0}, col);
        // The scallop hanging from the front edge.
        m.triangle({x0, -drop, depth}, {(x0 + x1) / 2, -drop - 0.3f, depth}, {x1, -drop, depth}, col);
        m.triangle({x1, -drop, depth}, {(x0 + x1) / 2, -drop - 0.3f, depth}, {x0, -drop, depth}, col);
    }
}

// Scaffolding around a building site: poles at the corners and on the sides, planks at two heights.
GeneratedFile scaffold() {
    PropMesh m;
    const float half = 2.7f, height = 5.2f;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            m.box({i * half, height / 2, j * half}, {0.08f, height / 2, 0.08f}, kSteel);
        }
    for (float y : {1.8f, 3.6f}) {
        for (int side = -1; side <= 1; side += 2) {
            m.box({0, y, side * half}, {half + 0.1f, 0.06f, 0.35f}, kWood);
            m.box({side * half, y, 0}, {0.35f, 0.06f, half + 0.1f}, kWood);
            m.box({0, y + 0.6f, side * half}, {half, 0.04f, 0.04f}, kSteel);  // the rail
        }
    }
    // A crane arm leaning over the site.
    m.box({half, height + 0.6f, half}, {0.1f, 0.6f, 0.1f}, kYellow);
    m.box({0.6f, height + 1.2f, half}, {half * 0.9f, 0.1f, 0.1f}, kYellow);
    return m.file("Scaffold");
}

// The upgrade building's sign: a board with the three rows' icons (a blade, a carriage, a speed
// arrow), facing +Z.
void addUpgradeSign(PropMesh& m) {
    m.box({0, 0, 0}, {1.9f, 0.55f, 0.08f}, {0.16f, 0.24f, 0.42f});
    m.box({0, 0, 0.02f}, {1.95f, 0.6f, 0.05f}, kYellow);  // frame behind the board
    const float z = 0.1f;
    // Blade: a grey disc with teeth.
    const V3 c{-1.25f, 0, z};
    for (int k = 0; k < 12; ++k) {
        const float a0 = 2 * kPi * k / 12, a1 = 2 * kPi * (k + 1) / 12;
        const float r = 0.36f, tooth = k % 2 ? 0.44f : 0.36f;
        m.triangle(c, {c[0] + r * std::cos(a1), c[1] + r * std::sin(a1), z}, {c[0] + tooth * std::cos(a0), c[1] + tooth * std::sin(a0), z},
                   kSteel);
    }
    // Carriage: a brown crate with hair bundles on it.
    m.box({0, -0.08f, z}, {0.42f, 0.22f, 0.02f}, kWood);
    m.box({0, 0.22f, z}, {0.32f, 0.1f, 0.02f}, {0.3f, 0.2f, 0.15f});
    // Speed: two yellow chevrons pointing right.
    for (float off : {0.95f, 1.3f}) {
        m.quad({off, 0.35f, z}, {off + 0.3f, 0, z}, {off + 0.15f, 0, z}, {off - 0.15f, 0.35f, z}, kYellow);
        m.quad({off + 0.15f, 0, z}, {off + 0.3f, 0, z}, {off, -0.35f, z}, {off - 0.15f, -0.35f, z}, kYellow);
    }
}

// The vehicle's blade: a flat disc with alternating bright and dark teeth, so its turn shows.
GeneratedFile bladeDisc() {
    PropMesh m;
    const int teeth = 16;
    for (int k = 0; k < teeth; ++k) {
        const float a0 = 2 * kPi * k / teeth, a1 = 2 * kPi * (k + 1) / teeth;
        const Rgb col = k % 4 == 0 ? kDark : kSteel;
        const V3 c0{0.5f * std::cos(a0), 0.5f, 0.5f * std::sin(a0)}, c1{0.5f * std::cos(a1), 0.5f, 0.5f * std::sin(a1)};
        const V3 t{0.62f * std::cos(a0), 0.5f, 0.62f * std::sin(a0)};
        m.triangle({0, 0.5f, 0}, c1, c0, col);   // top
        m.triangle(c0, c1, t, kSteel);            // tooth
        m.triangle({0, -0.5f, 0}, c0, c1, col);  // bottom
        m.quad(c0, {c0[0], -0.5f, c0[2]}, {c1[0], -0.5f, c1[2]}, c1, col);
    }
    return m.file("BladeDisc");
}

// A wheel lying along Y (the vehicle turns it on its side): a dark tyre with yellow spokes.
GeneratedFile wheel() {
    PropMesh m;
    m.cylinder({0, -0.5f, 0}, 0.5f, 1.0f, 18, 1, [](float, float) { return kDark; }, kDark);
    for (int k = 0; k < 4; ++k) {
        const float a = kPi * k / 4;
        for (float y : {-0.52f, 0.52f})
            m.box({0, y, 0}, {0.42f * std::abs(std::cos(a)) + 0.06f, 0.02f, 0.42f * std::abs(std::sin(a)) + 0.06f}, kYellow);
    }
    return m.file("Wheel");
}

constexpr Rgb kWalls{0xF4 / 255.0f, 0xF1 / 255.0f, 0xEA / 255.0f};
constexpr Rgb kDoor{0x33 / 255.0f, 0x33 / 255.0f, 0x33 / 255.0f};
constexpr Rgb kUpgradeRoof{0x3B / 255.0f, 0x6F / 255.0f, 0xD9 / 255.0f};

Rgb fromHex(const std::string& hex) {
    const unsigned v = static_cast<unsigned>(std::stoul(hex.substr(1, 6), nullptr, 16));
    return {static_cast<float>((v >> 16) & 255u) / 255.0f, static_cast<float>((v >> 8) & 255u) / 255.0f,
            static_cast<float>(v & 255u) / 255.0f};
}

// The upgrade building: walls, a blue pointed roof, the door and the sign over it.
GeneratedFile upgradeBuilding() {
    PropMesh m;
    m.box({0, 1.3f, 0}, {2.1f, 1.3f, 1.6f}, kWalls);
    m.box({0, 0.8f, 1.61f}, {0.8f, 0.8f, 0.025f}, kDoor);
    m.place({0, 3.3f, 0}, {4.8f, 1.4f, 3.8f});
    m.cone({0, 0, 0}, 0.5f, 1.0f, 24, kUpgradeRoof);
    m.place({0, 2.1f, 1.75f}, {0.95f, 0.95f, 0.95f}, -10);
    addUpgradeSign(m);
    return m.file(kUpgradeBuildingModel);
}

}  // namespace

GeneratedFile barberShopModel(const std::string& path, const std::string& roofColour) {
    PropMesh m;
    m.box({0, 1.0f, 0}, {1.7f, 1.0f, 1.3f}, kWalls);
    m.box({0, 2.1f, -0.1f}, {1.8f, 0.1f, 1.4f}, fromHex(roofColour));
    m.box({0, 0.65f, 1.31f}, {0.4f, 0.65f, 0.025f}, kDoor);
    m.place({0, 1.95f, 1.3f}, {0.95f, 0.8f, 0.9f});
    addAwning(m);
    return m.at(path);
}

std::vector<GeneratedFile> generateProps() {
    return {hairTuft(), hairBundle(), barberPole(), scaffold(), upgradeBuilding(), bladeDisc(), wheel()};
}

}  // namespace levelgen
