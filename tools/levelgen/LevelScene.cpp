#include "tools/levelgen/LevelScene.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace levelgen {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kTerrainLayer = 14;  // the layer the vehicle's ground probe looks for
constexpr int kWaterLayer = 4;
constexpr int kPlayerLayer = 9;
constexpr int kSawLayer = 10;
constexpr int kCellsPerPiece = 8;
constexpr float kClosedDrop = 2.0f;  // closed pieces wait this far below the surface

// Three decimals are plenty for authored content and keep the files readable.
double r3(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}
Json vec(double x, double y, double z) { return Json::array({r3(x), r3(y), r3(z)}); }
Json vec2(double x, double y) { return Json::array({r3(x), r3(y)}); }
Json ref(int id) { return Json{{"$ref", id}}; }
Json asset(const std::string& path) { return Json{{"$asset", path}}; }

// A small, fixed generator: the scatter must not change with the standard library.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * unit(); }
    int between(int a, int b) { return a + static_cast<int>(next() % static_cast<std::uint64_t>(b - a + 1)); }

private:
    std::uint64_t s_;
};

// Builds the object list of a scene file with ids in creation order.
class SceneBuilder {
public:
    int object(const std::string& name, int parent = 0) {
        const int id = nextId_++;
        Json o;
        o["id"] = id;
        o["name"] = name;
        if (parent) o["parent"] = parent;
        objects_.push_back(std::move(o));
        return id;
    }
    Json& at(int id) { return objects_[static_cast<size_t>(index(id))]; }
    void place(int id, Json position, Json rotation = nullptr, Json scale = nullptr) {
        Json& o = at(id);
        o["position"] = std::move(position);
        if (!rotation.is_null()) o["rotation"] = std::move(rotation);
        if (!scale.is_null()) o["scale"] = std::move(scale);
    }
    int component(int objectId, const std::string& type, Json fields = Json::object()) {
        const int id = nextId_++;
        Json c;
        c["type"] = type;
        c["id"] = id;
        if (!fields.empty()) c["fields"] = std::move(fields);
        at(objectId)["components"].push_back(std::move(c));
        return id;
    }
    // Sets one field of the component `componentId` of object `objectId` (a reference to an
    // object made later).
    void setField(int objectId, int componentId, const std::string& field, Json value) {
        for (Json& c : at(objectId)["components"])
            if (c["id"] == componentId) {
                c["fields"][field] = std::move(value);
                return;
            }
        throw std::logic_error(fmt::format("[SceneBuilder::setField] no component {0}", componentId));
    }
    void rect(int id, Json anchorMin, Json anchorMax, Json pivot, Json position, Json size) {
        at(id)["transform"] = Json{{"type", "RectTransform"},
                                   {"fields",
                                    {{"anchorMin", anchorMin},
                                     {"anchorMax", anchorMax},
                                     {"pivot", pivot},
                                     {"anchoredPosition", position},
                                     {"sizeDelta", size}}}};
    }
    [[nodiscard]] std::string text() const {
        std::string out = "{\"objects\": [\n";
        for (size_t i = 0; i < objects_.size(); ++i)
            out += "  " + objects_[i].dump() + (i + 1 < objects_.size() ? ",\n" : "\n");
        return out + "]}\n";
    }

private:
    int index(int id) const {
        // Ids of objects and components share one counter; objects are found by their id.
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]["id"] == id) return static_cast<int>(i);
        throw std::logic_error(fmt::format("[SceneBuilder::at] no object {0}", id));
    }
    std::vector<Json> objects_;
    int nextId_ = 1;
};

std::string levelFolder(const LevelDescription& d) { return fmt::format("Level{0}", d.number); }

GeneratedFile material(const LevelDescription& d, const std::string& name, const std::string& colour) {
    Json m{{"type", "Material"}, {"fields", {{"shader", "Standard"}, {"color", colour}}}};
    return {fmt::format("materials/{0}/{1}.json", levelFolder(d), name), m.dump() + "\n"};
}

struct PieceGeometry {
    float centreX = 0, centreZ = 0;
};

PieceGeometry pieceCentre(const LevelDescription& d, const Cell& c) {
    // Column 0 is on the player's left (world +X, since screen right is world -X); row 0 is nearest
    // the camera (world +Z) and rows grow up the screen (world -Z).
    const float w = static_cast<float>(d.columns) * d.pieceSize;
    const float depth = static_cast<float>(d.rows) * d.pieceSize;
    return {w * 0.5f - (static_cast<float>(c.column) + 0.5f) * d.pieceSize,
            depth * 0.5f - (static_cast<float>(c.row) + 0.5f) * d.pieceSize};
}

GeneratedFile pieceMesh(const LevelDescription& d, const Cell& c, Json& colliderVertices, Json& colliderTriangles) {
    const PieceGeometry g = pieceCentre(d, c);
    Json vertices = Json::array(), indices = Json::array();
    colliderVertices = Json::array();
    colliderTriangles = Json::array();
    const int n = kCellsPerPiece;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = (static_cast<float>(i) / n - 0.5f) * d.pieceSize;
            const float z = (static_cast<float>(j) / n - 0.5f) * d.pieceSize;
            const float h = bodyHeight(d, g.centreX + x, g.centreZ + z);
            vertices.push_back(vec(x, h, z));
        }
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = at(i, j), b = at(i, j + 1), cc = at(i + 1, j + 1), dd = at(i + 1, j);
            for (int k : {a, b, cc, a, cc, dd}) indices.push_back(k);
        }
    colliderVertices = vertices;
    colliderTriangles = indices;
    Json mesh{{"type", "Mesh"}, {"fields", {{"vertices", vertices}, {"indices", indices}}}};
    return {fmt::format("meshes/{0}/Piece_{1}_{2}.json", levelFolder(d), c.column, c.row), mesh.dump() + "\n"};
}

// A white box with a coloured roof: shops, building sites and the upgrade building share it.
int building(SceneBuilder& s, const LevelDescription& d, const std::string& name, int parent, double x, double z,
             double width, const std::string& mats) {
    const int root = s.object(name, parent);
    s.place(root, vec(x, bodyHeight(d, static_cast<float>(x), static_cast<float>(z)), z));
    const int walls = s.object("Walls", root);
    s.place(walls, vec(0, 1.0, 0), nullptr, vec(width, 2.0, width));
    s.component(walls, "MeshFilter", {{"primitive", "cube"}});
    s.component(walls, "MeshRenderer", {{"materials", Json::array({asset(mats + "/Walls")})}});
    const int roof = s.object("Roof", root);
    s.place(roof, vec(0, 2.5, 0), nullptr, vec(width * 1.15, 1.0, width * 1.15));
    s.component(roof, "MeshFilter", {{"primitive", "cone"}});
    s.component(roof, "MeshRenderer", {{"materials", Json::array({asset(mats + "/Roof")})}});
    return root;
}

}  // namespace

float bodyHeight(const LevelDescription& d, float x, float z) {
    // One giant lying face down: a broad dome over the whole grid with a gentle ripple of muscles.
    const float halfW = static_cast<float>(d.columns) * d.pieceSize * 0.5f;
    const float halfD = static_cast<float>(d.rows) * d.pieceSize * 0.5f;
    const float u = x / (halfW * 1.15f), v = z / (halfD * 1.15f);
    const float dome = 1.4f * std::exp(-(u * u + v * v) * 1.6f);
    const float ripple = 0.18f * std::sin(0.31f * x) * std::cos(0.27f * z);
    return dome + ripple;
}

std::vector<GeneratedFile> generateLevel(const LevelDescription& d) {
    std::vector<GeneratedFile> files;
    const std::string mats = "materials/" + levelFolder(d);
    files.push_back(material(d, "Skin", d.palette.skin));
    files.push_back(material(d, "Hair", d.palette.hair));
    files.push_back(material(d, "Water", d.palette.water));
    files.push_back(material(d, "Roof", d.palette.roof));
    files.push_back(material(d, "Vehicle", d.palette.vehicle));
    files.push_back(material(d, "Walls", "#F4F1EA"));
    files.push_back(material(d, "Blade", "#8A8F96"));

    SceneBuilder s;
    SplitMix rng(d.seed);

    // Start-up objects: the dispatcher, the store and the application initializer, persistent after
    // the first level that brings them.
    const int startUp = s.object("StartUp");
    s.at(startUp)["template"] = "templates/StartUp";

    const int game = s.object("GameManager");
    const int levelManagerId = s.component(game, "LevelManager", {{"_dataSO", asset("data/DataSO")}});
    const int gameManagerId = s.component(game, "GameManager", {{"_levelManager", ref(levelManagerId)}});
    (void)gameManagerId;
    const int hair = s.object("HairDataManager");
    s.component(hair, "HairDataManager", {{"hairData", asset("data/HairData")}});

    const float width = static_cast<float>(d.columns) * d.pieceSize;
    const float depth = static_cast<float>(d.rows) * d.pieceSize;

    const int camera = s.object("Main Camera");
    s.at(camera)["tag"] = "MainCamera";
    s.place(camera, vec(0, 20, depth * 0.5 + 12), vec(50, 180, 0));
    s.component(camera, "Camera",
                {{"fieldOfView", 60}, {"clearFlags", 2}, {"backgroundColor", "#9FD3E6"}, {"nearClipPlane", 0.3},
                 {"farClipPlane", 400}});
    s.component(camera, "CameraBrain", {{"defaultBlend", {{"time", 3}}}});

    const int sun = s.object("Sun");
    s.place(sun, vec(0, 30, 0), vec(55, 150, 0));
    s.component(sun, "Light", {{"type", 1}, {"color", "#FFF1DC"}, {"intensity", 1.1}});

    const int water = s.object("Water");
    s.at(water)["layer"] = kWaterLayer;
    s.place(water, vec(0, -0.6, 0), nullptr, vec(width + 60, 1, depth + 60));
    s.component(water, "MeshFilter", {{"primitive", "plane"}});
    s.component(water, "MeshRenderer", {{"materials", Json::array({asset(mats + "/Water")})}});
    s.component(water, "BoxCollider", {{"size", vec(10, 0.2, 10)}, {"center", vec(0, -0.1, 0)}});

    // The body: one piece per grid cell, closed pieces authored lower.
    const int body = s.object("body");
    for (int r = 0; r < d.rows; ++r)
        for (int c = 0; c < d.columns; ++c) {
            const Cell cell{c, r};
            Json verts, tris;
            GeneratedFile mesh = pieceMesh(d, cell, verts, tris);
            const PieceGeometry g = pieceCentre(d, cell);
            const bool open = d.isStartPiece(cell);
            const int piece = s.object(fmt::format("Piece_{0}_{1}", c, r), body);
            s.at(piece)["layer"] = kTerrainLayer;
            s.place(piece, vec(g.centreX, open ? 0.0 : -kClosedDrop, g.centreZ));
            s.component(piece, "MeshFilter", {{"mesh", asset(mesh.path)}});
            s.component(piece, "MeshRenderer", {{"materials", Json::array({asset(mats + "/Skin")})}});
            s.component(piece, "MeshCollider", {{"vertices", verts}, {"triangles", tris}});

            // Tufts, scattered inside the piece away from its edges.
            const int count = rng.between(d.tuftsPerPiece[0], d.tuftsPerPiece[1]);
            const int tufts = s.object("Tufts", piece);
            for (int t = 0; t < count; ++t) {
                const TuftKind& kind = d.tuftKinds[static_cast<size_t>(rng.between(0, static_cast<int>(d.tuftKinds.size()) - 1))];
                const double lx = rng.range(-0.42, 0.42) * d.pieceSize;
                const double lz = rng.range(-0.42, 0.42) * d.pieceSize;
                const bool regrows = rng.unit() < d.regrowShare;
                const double y =
                    bodyHeight(d, g.centreX + static_cast<float>(lx), g.centreZ + static_cast<float>(lz));
                const int tuft = s.object(fmt::format("Tuft_{0}", t), tufts);
                s.at(tuft)["template"] = "templates/HairTuft";
                s.place(tuft, vec(lx, y, lz), vec(0, rng.range(0, 360), 0), vec(kind.size, kind.size, kind.size));
                s.at(tuft)["fields"] = Json{
                    {"HairCut", {{"cutDuration", r3(kind.cutSeconds)}, {"canRespawn", regrows}}},
                    {"MeshRenderer", {{"materials", Json::array({asset(mats + "/Hair")})}}}};
            }
            files.push_back(std::move(mesh));
        }
    const int fakeBody = s.object("fakeBody");
    s.at(fakeBody)["active"] = false;

    // Buildings.
    const int buildings = s.object("Buildings");
    for (size_t i = 0; i < d.shops.size(); ++i) {
        const PieceGeometry g = pieceCentre(d, d.shops[i].piece);
        building(s, d, fmt::format("BarberShop_{0}", i + 1), buildings, g.centreX + d.pieceSize * 0.25,
                 g.centreZ - d.pieceSize * 0.25, 2.6, mats);
    }
    for (size_t i = 0; i < d.buildingSites.size(); ++i) {
        const PieceGeometry g = pieceCentre(d, d.buildingSites[i].piece);
        building(s, d, fmt::format("BuildingSite_{0}", i + 1), buildings, g.centreX - d.pieceSize * 0.2,
                 g.centreZ + d.pieceSize * 0.2, 3.2, mats);
    }
    const PieceGeometry up = pieceCentre(d, d.upgradePiece);
    building(s, d, "UpgradeBuilding", buildings, up.centreX - d.pieceSize * 0.25, up.centreZ - d.pieceSize * 0.25,
             3.0, mats);

    // The vehicle starts on the first start piece, facing up the screen (world -Z).
    const PieceGeometry home = pieceCentre(d, d.startPieces.front());
    const int vehicle = s.object("Vehicle");
    s.at(vehicle)["tag"] = "Player";
    s.at(vehicle)["layer"] = kPlayerLayer;
    s.place(vehicle, vec(home.centreX, bodyHeight(d, home.centreX, home.centreZ), home.centreZ), vec(0, 180, 0));
    const int vehicleBody = s.object("Body", vehicle);
    s.place(vehicleBody, vec(0, 0.55, 0), nullptr, vec(2, 0.7, 3));
    s.component(vehicleBody, "MeshFilter", {{"primitive", "cube"}});
    s.component(vehicleBody, "MeshRenderer", {{"materials", Json::array({asset(mats + "/Vehicle")})}});
    const int cabin = s.object("Cabin", vehicle);
    s.place(cabin, vec(0, 1.15, 0.7), nullptr, vec(1.4, 0.6, 0.9));
    s.component(cabin, "MeshFilter", {{"primitive", "cube"}});
    s.component(cabin, "MeshRenderer", {{"materials", Json::array({asset(mats + "/Vehicle")})}});
    const int blade = s.object("Blade", vehicle);
    s.at(blade)["layer"] = kSawLayer;
    s.place(blade, vec(0, 0.3, 1.75));
    s.component(blade, "BoxCollider", {{"isTrigger", true}, {"size", vec(2.0, 0.8, 0.9)}});
    s.component(blade, "ObjectRotator", {{"rotateSpeed", 720}, {"y_Dir", true}, {"isClockwise", true}});
    const int disc = s.object("BladeDisc", blade);
    s.place(disc, vec(0, 0, 0), nullptr, vec(1.8, 0.08, 0.8));
    s.component(disc, "MeshFilter", {{"primitive", "cylinder"}});
    s.component(disc, "MeshRenderer", {{"materials", Json::array({asset(mats + "/Blade")})}});
    const int carriage = s.object("Carriage", vehicle);
    s.place(carriage, vec(0, 0.95, -0.8));
    const int stackId = s.component(carriage, "StackController");
    const int firstPos = s.object("StackFirstPos", carriage);
    s.place(firstPos, vec(-1.25, 0.25, 0));
    const int outline = s.object("Outline", carriage);
    s.at(outline)["active"] = false;
    s.place(outline, vec(0, 0.3, 0));
    const int outlineMesh = s.object("OutlineMesh", outline);
    s.place(outlineMesh, vec(0, 0, 0), nullptr, vec(3.1, 1, 0.8));
    s.component(outlineMesh, "MeshFilter", {{"primitive", "cube"}});
    s.component(outlineMesh, "MeshRenderer", {{"materials", Json::array({asset("harvest/materials/Outline.json")})}});
    const int wheel = s.object("Wheel", vehicle);
    s.place(wheel, vec(0, 0.35, -1.1), vec(0, 0, 90));
    const int wheelRotator = s.component(wheel, "ObjectRotator", {{"rotateSpeed", 360}, {"y_Dir", true}});
    const int wheelMesh = s.object("WheelMesh", wheel);
    s.place(wheelMesh, vec(0, 0, 0), nullptr, vec(0.7, 2.2, 0.7));
    s.component(wheelMesh, "MeshFilter", {{"primitive", "cylinder"}});
    s.component(wheelMesh, "MeshRenderer", {{"materials", Json::array({asset("harvest/materials/Dark.json")})}});
    const int pickup = s.object("Pickup", vehicle);
    s.place(pickup, vec(0, 0.5, 0));
    s.component(pickup, "SphereCollider", {{"isTrigger", true}, {"radius", 3.2}});
    s.component(pickup, "CollectHair");
    const int rayRef = s.object("RayRef", vehicle);
    const Json stackFields{{"stackFirstPos", ref(firstPos)},
                           {"stackPrefab", asset("templates/HairBlock")},
                           {"outLine", ref(outline)},
                           {"outlineAlpha_0", asset("harvest/materials/OutlineFaded.json")},
                           {"stackEase", "OutQuad"},
                           {"playerTransform", ref(vehicle)}};
    for (const auto& [field, value] : stackFields.items()) s.setField(carriage, stackId, field, value);
    s.component(vehicle, "Rigidbody", {{"isKinematic", true}, {"useGravity", false}});
    s.component(vehicle, "BoxCollider",
                {{"size", vec(1.4, 0.8, 0.6)}, {"center", vec(0, 0.5, 1.3)}, {"isTrigger", true}});
    const int controller = s.component(vehicle, "PlayerController",
                                       {{"frontSpeed", 7},
                                        {"rotateSpeed", 4},
                                        {"rayRef", ref(rayRef)},
                                        {"raycastFrontOffset", 1.5},
                                        {"whellRotator", ref(wheelRotator)}});
    s.component(vehicle, "NavMeshAgent", {{"radius", 0.6}, {"walkableMask", 16384}});

    // Cameras: the play view follows the vehicle from above and behind (world +Z side, looking
    // toward -Z); the start camera overlooks the whole body and doubles as the finish view.
    const int playCam = s.object("PlayCam");
    s.place(playCam, vec(home.centreX, 14, home.centreZ + 10));
    s.component(playCam, "VirtualCamera",
                {{"priority", 11}, {"follow", ref(vehicle)}, {"followOffset", vec(0, 14, 10)}, {"lookAt", ref(vehicle)},
                 {"fieldOfView", 55}});
    const int startCam = s.object("StartCam");
    const double overview = std::max(width, depth);
    s.place(startCam, vec(0, overview * 1.1, depth * 0.5 + overview * 0.45), vec(62, 180, 0));
    s.component(startCam, "VirtualCamera", {{"priority", 9}, {"fieldOfView", 60}});
    s.component(startCam, "StartCam");
    const int celebration = s.object("Celebration", startCam);
    s.place(celebration, vec(0, -overview * 0.5, -overview * 0.4), vec(-90, 0, 0));
    s.component(celebration, "ParticleSystem",
                {{"duration", 1.5},
                 {"looping", false},
                 {"playOnAwake", false},
                 {"startLifetime", Json::array({1.2, 2.0})},
                 {"startSpeed", Json::array({6, 11})},
                 {"startSize", Json::array({0.3, 0.6})},
                 {"startColor", "#FFD34D"},
                 {"endColor", Json::array({1, 0.35, 0.5, 0})},
                 {"gravityModifier", 0.8},
                 {"rateOverTime", 0},
                 {"bursts", Json::array({{{"time", 0}, {"count", 120}}})},
                 {"shape", 0},
                 {"shapeAngle", 35},
                 {"shapeRadius", 1},
                 {"randomSeed", static_cast<std::int64_t>(d.seed % 100000)}});

    // The level's screen: the title at the top.
    const int canvas = s.object("GameCanvas");
    s.rect(canvas, vec2(0, 0), vec2(0, 0), vec2(0, 0), vec2(0, 0), vec2(1080, 1920));
    s.component(canvas, "Canvas", {{"renderMode", 0}, {"sortingOrder", 0}});
    s.component(canvas, "CanvasScaler",
                {{"uiScaleMode", 1}, {"referenceResolution", vec2(1080, 1920)}, {"matchWidthOrHeight", 0.5}});
    const int title = s.object("LevelTitle", canvas);
    s.rect(title, vec2(0, 1), vec2(1, 1), vec2(0.5, 1), vec2(0, -150), vec2(0, 90));
    s.component(title, "Text",
                {{"text", fmt::format("Level {0}", d.number)},
                 {"fontSize", 56},
                 {"alignment", 4},
                 {"color", "#FFFFFF"},
                 {"raycastTarget", false}});

    // The floating joystick: a full-screen touch area; the base appears where the finger lands.
    const int touchArea = s.object("TouchArea", canvas);
    s.rect(touchArea, vec2(0, 0), vec2(1, 1), vec2(0.5, 0.5), vec2(0, 0), vec2(0, 0));
    s.component(touchArea, "Image", {{"color", Json::array({1, 1, 1, 0})}});
    const int joystickBase = s.object("JoystickBackground", touchArea);
    const int joystickKnob = s.object("JoystickHandle", joystickBase);
    const int joystick = s.component(touchArea, "Joystick",
                                     {{"background", ref(joystickBase)},
                                      {"handle", ref(joystickKnob)},
                                      {"joystickType", 1},
                                      {"handleRange", 1},
                                      {"deadZone", 0.05}});
    s.rect(joystickBase, vec2(0, 0), vec2(0, 0), vec2(0.5, 0.5), vec2(540, 400), vec2(260, 260));
    s.component(joystickBase, "Image", {{"color", Json::array({1, 1, 1, 0.35})}, {"raycastTarget", false}});
    s.rect(joystickKnob, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 0), vec2(110, 110));
    s.component(joystickKnob, "Image", {{"color", Json::array({1, 1, 1, 0.8})}, {"raycastTarget", false}});
    s.setField(vehicle, controller, "joystick", ref(joystick));

    files.insert(files.begin(), {fmt::format("scenes/{0}.json", levelFolder(d)), s.text()});
    return files;
}

GeneratedFile generateBuildList(const std::vector<LevelDescription>& levels) {
    Json list = Json::array();
    for (const LevelDescription& d : levels) list.push_back(fmt::format("scenes/{0}", levelFolder(d)));
    return {"build.json", Json{{"scenes", list}}.dump() + "\n"};
}

}  // namespace levelgen
