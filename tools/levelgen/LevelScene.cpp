#include "tools/levelgen/LevelScene.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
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
constexpr float kClosedDrop = 2.0f;  // every piece is authored this far down; open ones rise at start
constexpr float kSkirtDepth = 3.0f;
constexpr float kPayInset = 2.0f;   // pay points stand this far inside their piece's edge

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

// The piece's surface plus a skirt of walls on its four sides (both faces, so rays along the
// ground meet a neighbour's side from either direction: that is how open neighbours are found).
GeneratedFile pieceMesh(const LevelDescription& d, const Cell& c, Json& colliderVertices, Json& colliderTriangles) {
    const PieceGeometry g = pieceCentre(d, c);
    Json vertices = Json::array(), indices = Json::array();
    const int n = kCellsPerPiece;
    const auto local = [&](int i, int j) {
        const float x = (static_cast<float>(i) / n - 0.5f) * d.pieceSize;
        const float z = (static_cast<float>(j) / n - 0.5f) * d.pieceSize;
        return std::array<float, 3>{x, bodyHeight(d, g.centreX + x, g.centreZ + z), z};
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const auto p = local(i, j);
            vertices.push_back(vec(p[0], p[1], p[2]));
        }
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = at(i, j), b = at(i, j + 1), cc = at(i + 1, j + 1), dd = at(i + 1, j);
            for (int k : {a, b, cc, a, cc, dd}) indices.push_back(k);
        }
    // Walls: along each side, a strip from the edge vertices down to kSkirtDepth below them.
    std::vector<std::array<int, 2>> edge;
    for (int i = 0; i <= n; ++i) edge.push_back({i, 0});
    for (int j = 1; j <= n; ++j) edge.push_back({n, j});
    for (int i = n - 1; i >= 0; --i) edge.push_back({i, n});
    for (int j = n - 1; j >= 1; --j) edge.push_back({0, j});
    int base = static_cast<int>(vertices.size());
    for (const auto& e : edge) {
        const auto p = local(e[0], e[1]);
        vertices.push_back(vec(p[0], p[1], p[2]));
        vertices.push_back(vec(p[0], p[1] - kSkirtDepth, p[2]));
    }
    const int m = static_cast<int>(edge.size());
    for (int k = 0; k < m; ++k) {
        const int top0 = base + 2 * k, bottom0 = top0 + 1;
        const int top1 = base + 2 * ((k + 1) % m), bottom1 = top1 + 1;
        for (int v : {top0, top1, bottom1, top0, bottom1, bottom0, top0, bottom1, top1, top0, bottom0, bottom1})
            indices.push_back(v);
    }
    colliderVertices = vertices;
    colliderTriangles = indices;
    Json mesh{{"type", "Mesh"}, {"fields", {{"vertices", vertices}, {"indices", indices}}}};
    return {fmt::format("meshes/{0}/Piece_{1}_{2}.json", levelFolder(d), c.column, c.row), mesh.dump() + "\n"};
}

// A white box with a coloured roof (shops and the upgrade building), at a piece-local position.
int building(SceneBuilder& s, const std::string& name, int parent, const std::array<double, 3>& at, double width,
             const std::string& mats) {
    const int root = s.object(name, parent);
    s.place(root, vec(at[0], at[1], at[2]));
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
    files.push_back(material(d, "PayPoint", "#FFD34D"));
    const auto mat = [&](const char* name) { return Json{{"materials", Json::array({asset(mats + "/" + name)})}}; };

    SceneBuilder s;
    SplitMix rng(d.seed);
    const float width = static_cast<float>(d.columns) * d.pieceSize;
    const float depth = static_cast<float>(d.rows) * d.pieceSize;
    const auto ground = [&](double x, double z) { return bodyHeight(d, static_cast<float>(x), static_cast<float>(z)); };

    // Start-up objects: the dispatcher, the store and the application initializer, persistent after
    // the first level that brings them.
    const int startUp = s.object("StartUp");
    s.at(startUp)["template"] = "templates/StartUp";

    // Managers; their references are filled in once the objects they name exist.
    const int game = s.object("GameManager");
    const int levelManagerId = s.component(game, "LevelManager", {{"_dataSO", asset("data/DataSO")}});
    const int gameManagerId = s.component(game, "GameManager");
    const int hair = s.object("HairDataManager");
    s.component(hair, "HairDataManager", {{"hairData", asset("data/HairData")}});
    const int coins = s.object("CoinManager");
    s.component(coins, "CoinUpdate");
    const int pieceManagerObject = s.object("PieceManager");
    const int pieceManagerId = s.component(pieceManagerObject, "PieceManager");
    const int buildManagerObject = s.object("BuildManager");
    const int buildManagerId = s.component(buildManagerObject, "BuildManager", {{"data", asset("data/BuildingData")}});
    const int uiManagerObject = s.object("UIManager");
    const int uiManagerId = s.component(uiManagerObject, "UIManager");

    const int camera = s.object("Main Camera");
    s.at(camera)["tag"] = "MainCamera";
    s.place(camera, vec(0, 20, depth * 0.5 + 12), vec(50, 180, 0));
    s.component(camera, "Camera",
                {{"fieldOfView", 60}, {"clearFlags", 2}, {"backgroundColor", "#9FD3E6"}, {"nearClipPlane", 0.3},
                 {"farClipPlane", 500}});
    s.component(camera, "CameraBrain", {{"defaultBlend", {{"time", 3}}}});
    s.component(camera, "AudioListener");

    const int sun = s.object("Sun");
    s.place(sun, vec(0, 30, 0), vec(55, 150, 0));
    s.component(sun, "Light", {{"type", 1}, {"color", "#FFF1DC"}, {"intensity", 1.1}});

    // The water rises with the first open piece at start, like the vehicle.
    const int water = s.object("Water");
    s.at(water)["layer"] = kWaterLayer;
    s.place(water, vec(0, -0.6 - kClosedDrop, 0), nullptr, vec((width + 80) / 10, 1, (depth + 80) / 10));
    s.component(water, "MeshFilter", {{"primitive", "plane"}});
    s.component(water, "MeshRenderer", mat("Water"));
    s.component(water, "BoxCollider", {{"size", vec(10, 0.2, 10)}, {"center", vec(0, -0.1, 0)}});

    // The body: one piece per grid cell, all authored kClosedDrop down; what is inside a piece
    // (tufts, buildings, pay points) is inactive until the piece opens.
    const int body = s.object("body");
    std::vector<int> pieceIds(static_cast<size_t>(d.columns * d.rows));
    std::vector<int> startPieceRefs;
    int moneyParticleCounter = 0;
    std::vector<int> shopObjects, buildControllers, rotatingObjects;
    int upgradeBuildingId = 0, upgradeObject = 0, upgradeCamId = 0;
    (void)moneyParticleCounter;
    for (int r = 0; r < d.rows; ++r)
        for (int c = 0; c < d.columns; ++c) {
            const Cell cell{c, r};
            Json verts, tris;
            GeneratedFile mesh = pieceMesh(d, cell, verts, tris);
            const PieceGeometry g = pieceCentre(d, cell);
            const int piece = s.object(fmt::format("Piece_{0}_{1}", c, r), body);
            pieceIds[static_cast<size_t>(r * d.columns + c)] = piece;
            if (d.isStartPiece(cell)) startPieceRefs.push_back(piece);
            s.at(piece)["layer"] = kTerrainLayer;
            s.place(piece, vec(g.centreX, -kClosedDrop, g.centreZ));
            s.component(piece, "MeshFilter", {{"mesh", asset(mesh.path)}});
            s.component(piece, "MeshRenderer", mat("Skin"));
            s.component(piece, "MeshCollider", {{"vertices", verts}, {"triangles", tris}});
            s.component(piece, "RayPoint");
            const int partId = s.component(piece, "BodyPartInfo",
                                           {{"id", r * d.columns + c + 1}, {"cost", d.priceOf(cell)}});

            // Pay points on the sides that face another piece (never the water).
            struct Side {
                int dc, dr;
                int place;      // TriggerAreaPlace
                double yaw;     // facing the neighbour
            };
            // Column c - 1 lies at +X ("right"), row r - 1 at +Z ("front").
            const Side sides[] = {{0, -1, 0, 0}, {-1, 0, 1, 90}, {0, 1, 2, 180}, {1, 0, 3, 270}};
            Json areas = Json::array();
            for (const Side& side : sides) {
                const int nc = c + side.dc, nr = r + side.dr;
                if (nc < 0 || nr < 0 || nc >= d.columns || nr >= d.rows) continue;
                const double yawRad = side.yaw * 3.14159265358979 / 180.0;
                const double fx = std::sin(yawRad), fz = std::cos(yawRad);
                const double reach = d.pieceSize * 0.5 - kPayInset;
                const double lx = fx * reach, lz = fz * reach;
                const int pay = s.object(fmt::format("PayPoint_{0}", side.place), piece);
                s.at(pay)["active"] = false;
                s.place(pay, vec(lx, ground(g.centreX + lx, g.centreZ + lz), lz), vec(0, side.yaw, 0));
                s.component(pay, "BoxCollider", {{"isTrigger", true}, {"size", vec(4, 3, 3)}, {"center", vec(0, 1.5, 0)}});
                s.at(pay)["components"].back()["enabled"] = false;  // the pay point turns it on once it finds its piece
                s.component(pay, "PieceController");
                s.component(pay, "TriggerAreaPlaceInfo", {{"place", side.place}});
                // Child 0 shows the price, child 1 is the marker hidden once paid.
                const int price = s.object("Price", pay);
                s.place(price, vec(0, 2.5, 0));
                s.component(price, "WorldText",
                            {{"text", std::to_string(d.priceOf({nc, nr}))},
                             {"fontSize", 48},
                             {"characterSize", 0.05},
                             {"color", "#FFFFFF"},
                             {"alignment", 1},
                             {"faceCamera", true}});
                const int marker = s.object("Marker", pay);
                s.place(marker, vec(0, 1.5, 0), vec(180, 0, 0), vec(0.6, 0.8, 0.6));
                s.component(marker, "MeshFilter", {{"primitive", "cone"}});
                s.component(marker, "MeshRenderer", mat("PayPoint"));
                const int pad = s.object("Pad", pay);
                s.place(pad, vec(0, 0.05, 0), nullptr, vec(4, 0.1, 3));
                s.component(pad, "MeshFilter", {{"primitive", "cube"}});
                s.component(pad, "MeshRenderer", mat("PayPoint"));
                areas.push_back(ref(pay));
            }
            s.setField(piece, partId, "areas", areas);

            // Tufts, scattered inside the piece away from its edges and its buildings.
            const int count = rng.between(d.tuftsPerPiece[0], d.tuftsPerPiece[1]);
            const int tufts = s.object("Tufts", piece);
            s.at(tufts)["active"] = false;
            for (int t = 0; t < count; ++t) {
                const TuftKind& kind =
                    d.tuftKinds[static_cast<size_t>(rng.between(0, static_cast<int>(d.tuftKinds.size()) - 1))];
                double lx = 0, lz = 0;
                do {
                    lx = rng.range(-0.4, 0.4) * d.pieceSize;
                    lz = rng.range(-0.4, 0.4) * d.pieceSize;
                } while (std::abs(lx) < 0.18 * d.pieceSize && std::abs(lz) < 0.18 * d.pieceSize && d.isStartPiece(cell));
                const bool regrows = rng.unit() < d.regrowShare;
                const double y = ground(g.centreX + lx, g.centreZ + lz);
                const int tuft = s.object(fmt::format("Tuft_{0}", t), tufts);
                s.at(tuft)["template"] = "templates/HairTuft";
                s.place(tuft, vec(lx, y, lz), vec(0, rng.range(0, 360), 0), vec(kind.size, kind.size, kind.size));
                s.at(tuft)["fields"] = Json{{"HairCut", {{"cutDuration", r3(kind.cutSeconds)}, {"canRespawn", regrows}}},
                                            {"MeshRenderer", mat("Hair")}};
            }

            // Buildings standing on this piece.
            const auto localAt = [&](double fx, double fz) {
                return std::array<double, 3>{fx * d.pieceSize, ground(g.centreX + fx * d.pieceSize, g.centreZ + fz * d.pieceSize),
                                             fz * d.pieceSize};
            };
            for (size_t i = 0; i < d.shops.size(); ++i) {
                if (!(d.shops[i].piece == cell)) continue;
                const auto p = localAt(0.22, -0.22);
                const int shop = building(s, fmt::format("BarberShop_{0}", i + 1), piece, p, 3.0, mats);
                s.at(shop)["active"] = false;
                const int fx = s.object("MoneyEffect", shop);
                s.place(fx, vec(0, 3.5, 0), vec(-90, 0, 0));
                const int particle = s.component(fx, "ParticleSystem",
                                                 {{"playOnAwake", false},
                                                  {"looping", true},
                                                  {"startLifetime", Json::array({0.6, 1.0})},
                                                  {"startSpeed", Json::array({2, 4})},
                                                  {"startSize", Json::array({0.2, 0.35})},
                                                  {"startColor", "#FFD34D"},
                                                  {"gravityModifier", 0.5},
                                                  {"rateOverTime", 20},
                                                  {"shapeAngle", 30},
                                                  {"shapeRadius", 0.5},
                                                  {"randomSeed", static_cast<int>(i) + 11}});
                s.component(shop, "BoxCollider", {{"isTrigger", true}, {"size", vec(6, 4, 6)}, {"center", vec(0, 1.5, 0)}});
                s.component(shop, "BarberShopController",
                            {{"timerBetweenDecrease", r3(d.shops[i].interval)},
                             {"sellPrice", d.shops[i].price},
                             {"moneyParticle", ref(particle)}});
                shopObjects.push_back(shop);
            }
            for (size_t i = 0; i < d.buildingSites.size(); ++i) {
                if (!(d.buildingSites[i].piece == cell)) continue;
                const auto p = localAt(-0.2, 0.2);
                const int site = s.object(fmt::format("BuildingSite_{0}", i + 1), piece);
                s.at(site)["active"] = false;
                s.place(site, vec(p[0], p[1], p[2]));
                const int model = s.object("Building", site);
                s.place(model, vec(0, 2, 0), nullptr, vec(4, 4, 4));
                s.component(model, "MeshFilter", {{"primitive", "cube"}});
                const int renderer = s.component(model, "MeshRenderer", mat("Walls"));
                const int pad = s.object("TriggerArea", site);
                s.place(pad, vec(0, 0.05, 0), nullptr, vec(7, 0.1, 7));
                s.component(pad, "MeshFilter", {{"primitive", "cube"}});
                s.component(pad, "MeshRenderer", mat("Roof"));
                const int label = s.object("Progress", site);
                s.place(label, vec(0, 6, 0));
                const int text = s.component(label, "WorldText",
                                             {{"text", fmt::format("0/{0}", d.buildingSites[i].blocks)},
                                              {"fontSize", 48},
                                              {"characterSize", 0.06},
                                              {"color", "#FFFFFF"},
                                              {"alignment", 1},
                                              {"faceCamera", true}});
                const int cam = s.object("BuildingCam", site);
                s.place(cam, vec(0, 14, 12), vec(45, 180, 0));
                const int vcam = s.component(cam, "VirtualCamera", {{"priority", 1}, {"fieldOfView", 50}});
                s.component(site, "BoxCollider", {{"isTrigger", true}, {"size", vec(7, 4, 7)}, {"center", vec(0, 1.5, 0)}});
                const int controller = s.component(
                    site, "BuildController",
                    {{"buildingInfo",
                      {{"buildingID", static_cast<int>(i) + 1},
                       {"buildingCost", d.buildingSites[i].blocks},
                       {"buildingCurrentCost", d.buildingSites[i].blocks}}},
                     {"buildingMainModel", ref(model)},
                     {"triggerAreaModel", ref(pad)},
                     {"buildingRenderer", ref(renderer)},
                     {"build_Rate", 0.2},
                     {"buildingUI", ref(text)},
                     {"buildingCam", ref(vcam)}});
                buildControllers.push_back(controller);
            }
            if (d.upgradePiece == cell) {
                const auto p = localAt(-0.22, -0.22);
                upgradeObject = building(s, "UpgradeBuilding", piece, p, 3.4, mats);
                s.at(upgradeObject)["active"] = false;
                const int cam = s.object("UpgradeCam", upgradeObject);
                s.place(cam, vec(0, 12, 10), vec(45, 180, 0));
                upgradeCamId = s.component(cam, "VirtualCamera", {{"priority", 2}, {"fieldOfView", 50}});
                s.component(upgradeObject, "BoxCollider",
                            {{"isTrigger", true}, {"size", vec(6, 4, 6)}, {"center", vec(0, 1.5, 0)}});
                upgradeBuildingId = s.component(upgradeObject, "UpgradeBuildingController");
            }
            files.push_back(std::move(mesh));
        }
    // Shown while the open pieces rise at level start.
    const int fakeBody = s.object("fakeBody");
    const PieceGeometry first = pieceCentre(d, d.startPieces.front());
    s.place(fakeBody, vec(0, -kClosedDrop - 0.4, 0), nullptr, vec(width / 10, 1, depth / 10));
    s.component(fakeBody, "MeshFilter", {{"primitive", "plane"}});
    s.component(fakeBody, "MeshRenderer", mat("Skin"));

    // The vehicle starts on the first start piece, facing up the screen (world -Z), and waits
    // (controller and agent off) until the opening animation releases it.
    const int vehicle = s.object("Vehicle");
    s.at(vehicle)["tag"] = "Player";
    s.at(vehicle)["layer"] = kPlayerLayer;
    s.place(vehicle, vec(first.centreX, ground(first.centreX, first.centreZ) - kClosedDrop, first.centreZ), vec(0, 180, 0));
    const int vehicleBody = s.object("Body", vehicle);
    s.place(vehicleBody, vec(0, 0.55, 0), nullptr, vec(2, 0.7, 3));
    s.component(vehicleBody, "MeshFilter", {{"primitive", "cube"}});
    s.component(vehicleBody, "MeshRenderer", mat("Vehicle"));
    const int cabin = s.object("Cabin", vehicle);
    s.place(cabin, vec(0, 1.15, 0.7), nullptr, vec(1.4, 0.6, 0.9));
    s.component(cabin, "MeshFilter", {{"primitive", "cube"}});
    s.component(cabin, "MeshRenderer", mat("Vehicle"));
    const int blade = s.object("Blade", vehicle);
    s.at(blade)["layer"] = kSawLayer;
    s.place(blade, vec(0, 0.3, 1.75));
    s.component(blade, "BoxCollider", {{"isTrigger", true}, {"size", vec(2.0, 0.8, 0.9)}});
    const int bladeRotator = s.component(blade, "ObjectRotator", {{"rotateSpeed", 720}, {"y_Dir", true}, {"isClockwise", true}});
    Json bladeModels = Json::array();
    for (int k = 0; k < 4; ++k) {
        const int disc = s.object(fmt::format("BladeDisc_{0}", k + 1), blade);
        if (k > 0) s.at(disc)["active"] = false;
        const double widen = 1.0 + 0.15 * k;
        s.place(disc, vec(0, 0, 0), nullptr, vec(1.8 * widen, 0.08, 0.8 * widen));
        s.component(disc, "MeshFilter", {{"primitive", "cylinder"}});
        s.component(disc, "MeshRenderer", mat("Blade"));
        bladeModels.push_back(ref(disc));
    }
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
    const Json stackFields{{"stackFirstPos", ref(firstPos)},
                           {"stackPrefab", asset("templates/HairBlock")},
                           {"outLine", ref(outline)},
                           {"outlineAlpha_0", asset("harvest/materials/OutlineFaded.json")},
                           {"stackEase", "OutQuad"},
                           {"playerTransform", ref(vehicle)}};
    for (const auto& [field, value] : stackFields.items()) s.setField(carriage, stackId, field, value);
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
    rotatingObjects = {bladeRotator, wheelRotator};
    s.component(vehicle, "Rigidbody", {{"isKinematic", true}, {"useGravity", false}});
    s.component(vehicle, "BoxCollider", {{"size", vec(1.4, 0.8, 0.6)}, {"center", vec(0, 0.5, 1.3)}, {"isTrigger", true}});
    const int controller = s.component(vehicle, "PlayerController",
                                       {{"frontSpeed", 7},
                                        {"rotateSpeed", 4},
                                        {"rayRef", ref(rayRef)},
                                        {"raycastFrontOffset", 1.5},
                                        {"whellRotator", ref(wheelRotator)}});
    s.at(vehicle)["components"].back()["enabled"] = false;
    // A closed piece lies kClosedDrop below the open ones: more than the agent may step down, so
    // the vehicle stays on the open pieces, and the water has no ground at all.
    // Its plan on the ground: the 2-unit body with its wheels, from the back to the blade's tip.
    s.component(vehicle, "NavMeshAgent",
                {{"radius", 0.6}, {"maxDrop", 1.0}, {"height", 1.5}, {"walkableMask", 16384},
                 {"footprint", vec(2.2, 0, 4.15)}, {"footprintCenter", vec(0, 0, 0.575)}});
    s.at(vehicle)["components"].back()["enabled"] = false;
    s.component(vehicle, "PlayerGearController",
                {{"gears",
                  Json::array({Json{{"type", 0}, {"maxUpgradeLevel", 5}, {"increaseValue", 1}, {"gear", bladeModels}},
                               Json{{"type", 1}, {"maxUpgradeLevel", 5}, {"increaseValue", 3}, {"gear", Json::array({ref(carriage)})}},
                               Json{{"type", 2}, {"maxUpgradeLevel", 5}, {"increaseValue", 1}, {"gear", Json::array({ref(vehicleBody)})}}})},
                 {"gear_Datas", Json::array({asset("data/GearBlade"), asset("data/GearCarriage"), asset("data/GearSpeed")})}});

    // Cameras: the play view follows the vehicle from above and behind (world +Z side, looking
    // toward -Z); the start camera overlooks the whole body and doubles as the finish view.
    const int playCam = s.object("PlayCam");
    s.place(playCam, vec(first.centreX, 16, first.centreZ + 12));
    s.component(playCam, "VirtualCamera",
                {{"priority", 11}, {"follow", ref(vehicle)}, {"followOffset", vec(0, 16, 12)}, {"lookAt", ref(vehicle)},
                 {"fieldOfView", 55}});
    const int startCam = s.object("StartCam");
    const double overview = std::max(width, depth);
    s.place(startCam, vec(0, overview * 1.05, depth * 0.5 + overview * 0.42), vec(62, 180, 0));
    s.component(startCam, "VirtualCamera", {{"priority", 9}, {"fieldOfView", 60}});
    s.component(startCam, "StartCam");
    const int celebration = s.object("Celebration", startCam);
    s.place(celebration, vec(0, -overview * 0.5, -overview * 0.4), vec(-90, 0, 0));
    s.component(celebration, "ParticleSystem",
                {{"duration", 1.5},
                 {"looping", false},
                 {"playOnAwake", false},
                 {"startLifetime", Json::array({1.2, 2.0})},
                 {"startSpeed", Json::array({8, 14})},
                 {"startSize", Json::array({0.5, 1.0})},
                 {"startColor", "#FFD34D"},
                 {"endColor", Json::array({1, 0.35, 0.5, 0})},
                 {"gravityModifier", 0.8},
                 {"rateOverTime", 0},
                 {"bursts", Json::array({{{"time", 0}, {"count", 150}}})},
                 {"shape", 0},
                 {"shapeAngle", 35},
                 {"shapeRadius", 1},
                 {"randomSeed", static_cast<std::int64_t>(d.seed % 100000)}});

    // --- The screen ---
    const auto canvasObject = [&](const std::string& name, int order) {
        const int c = s.object(name);
        s.rect(c, vec2(0, 0), vec2(0, 0), vec2(0, 0), vec2(0, 0), vec2(1080, 1920));
        s.component(c, "Canvas", {{"renderMode", 0}, {"sortingOrder", order}});
        s.component(c, "CanvasScaler",
                    {{"uiScaleMode", 1}, {"referenceResolution", vec2(1080, 1920)}, {"matchWidthOrHeight", 0.5}});
        return c;
    };
    const auto full = [&](int id) { s.rect(id, vec2(0, 0), vec2(1, 1), vec2(0.5, 0.5), vec2(0, 0), vec2(0, 0)); };
    const auto label = [&](int parent, const std::string& name, const std::string& text, int size, Json anchorMin,
                           Json anchorMax, Json pos, Json sizeDelta) {
        const int o = s.object(name, parent);
        s.rect(o, std::move(anchorMin), std::move(anchorMax), vec2(0.5, 0.5), std::move(pos), std::move(sizeDelta));
        return std::pair<int, int>{o, s.component(o, "Text",
                                                  {{"text", text},
                                                   {"fontSize", size},
                                                   {"alignment", 4},
                                                   {"color", "#FFFFFF"},
                                                   {"raycastTarget", false}})};
    };
    const auto button = [&](int parent, const std::string& name, const std::string& caption, const std::string& colour,
                            Json pos, Json size, Json onClick) {
        const int o = s.object(name, parent);
        s.rect(o, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), std::move(pos), std::move(size));
        s.component(o, "Image", {{"color", colour}});
        const int b = s.component(o, "Button", {{"onClick", std::move(onClick)}});
        label(o, "Label", caption, 56, vec2(0, 0), vec2(1, 1), vec2(0, 0), vec2(0, 0));
        return std::pair<int, int>{o, b};
    };

    // The HUD: the coin counter at the top and the upgrade panel shown inside the upgrade building.
    const int hud = canvasObject("HUD", 5);
    const int coinPanel = s.object("CoinPanel", hud);
    s.rect(coinPanel, vec2(0.5, 1), vec2(0.5, 1), vec2(0.5, 1), vec2(0, -40), vec2(360, 100));
    s.component(coinPanel, "Image", {{"color", Json::array({0, 0, 0, 0.45})}, {"raycastTarget", false}});
    const int coinIcon = s.object("CoinIcon", coinPanel);
    s.rect(coinIcon, vec2(0, 0.5), vec2(0, 0.5), vec2(0.5, 0.5), vec2(55, 0), vec2(70, 70));
    s.component(coinIcon, "Image", {{"color", "#FFD34D"}, {"raycastTarget", false}});
    const auto coinText = label(coinPanel, "Coins", "0", 60, vec2(0, 0), vec2(1, 1), vec2(40, 0), vec2(-80, 0));
    const int upgradePanel = s.object("UpgradePanel", hud);
    s.at(upgradePanel)["active"] = false;
    s.rect(upgradePanel, vec2(0.5, 0), vec2(0.5, 0), vec2(0.5, 0), vec2(0, 520), vec2(960, 560));
    s.component(upgradePanel, "Image", {{"color", Json::array({0.08, 0.1, 0.16, 0.85})}});
    Json upgradeRows = Json::array();
    const char* rowNames[] = {"Blade", "Carriage", "Speed"};
    const UpgradeRow* rowData[] = {&d.blade, &d.carriage, &d.speed};
    Json upgradeUI = Json::array();
    for (int k = 0; k < 3; ++k) {
        const int row = s.object(fmt::format("Upgrade{0}", rowNames[k]), upgradePanel);
        s.rect(row, vec2(0.5, 1), vec2(0.5, 1), vec2(0.5, 1), vec2(0, -30 - 175 * k), vec2(900, 150));
        s.component(row, "Image", {{"color", "#2F8F6B"}});
        s.component(row, "Button", {{"onClick", Json::array({{{"target", ref(uiManagerObject)}, {"method", "Upgrade"}}})}});
        s.component(row, "UpgradeButtonType", {{"upgradeType", k}});
        label(row, "Name", rowNames[k], 52, vec2(0, 0), vec2(0.45, 1), vec2(0, 0), vec2(0, 0));
        const auto level = label(row, "Level", "0/5", 48, vec2(0.45, 0), vec2(0.65, 1), vec2(0, 0), vec2(0, 0));
        const auto price = label(row, "Price", std::to_string(rowData[k]->basePrice), 52, vec2(0.65, 0), vec2(1, 1),
                                 vec2(0, 0), vec2(0, 0));
        s.component(row, "UpgradeInfo", {{"upgradeIconText", ref(level.second)}, {"buyButtonText", ref(price.second)}});
        upgradeRows.push_back(ref(row));
        upgradeUI.push_back({{"upgradeType", k},
                             {"upgradeCost", rowData[k]->basePrice},
                             {"costIncreaseValues", rowData[k]->step},
                             {"maxUpgrade", 5}});
    }
    s.setField(uiManagerObject, uiManagerId, "coinUI", ref(coinText.second));
    s.setField(uiManagerObject, uiManagerId, "upgrades", upgradeRows);
    s.setField(uiManagerObject, uiManagerId, "upgradeUIPanel", ref(upgradePanel));

    // The level menu, under the menu manager's container: title, banners, next and retry, the
    // joystick and the tutorial hint.
    const int container = s.object("UI");
    s.at(container)["tag"] = "UIParentTag";
    const int menu = canvasObject("GameMenu", 1);
    s.at(menu)["parent"] = container;
    const int panel = s.object("Panel", menu);
    full(panel);
    s.component(panel, "CanvasGroup");
    // The touch area first, so that the banners and buttons above it take their clicks.
    const int touchArea = s.object("TouchArea", panel);
    full(touchArea);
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

    const auto title = label(panel, "LevelTitle", fmt::format("Level {0}", d.number), 64, vec2(0, 1), vec2(1, 1),
                             vec2(0, -190), vec2(0, 90));
    const int success = s.object("LevelSuccess", panel);
    s.at(success)["active"] = false;
    s.rect(success, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 300), vec2(900, 220));
    const int successImage = s.component(success, "Image", {{"color", "#2F8F6B"}, {"raycastTarget", false}});
    label(success, "Text", "Level complete!", 80, vec2(0, 0), vec2(1, 1), vec2(0, 0), vec2(0, 0));
    const int failure = s.object("LevelFailure", panel);
    s.at(failure)["active"] = false;
    s.rect(failure, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 300), vec2(900, 220));
    const int failureImage = s.component(failure, "Image", {{"color", "#D9483B"}, {"raycastTarget", false}});
    label(failure, "Text", "Try again", 80, vec2(0, 0), vec2(1, 1), vec2(0, 0), vec2(0, 0));
    const auto next = button(panel, "NextButton", "Next", "#F29C38", vec2(0, -300), vec2(520, 170),
                             Json::array({{{"target", ref(menu)}, {"method", "onNextAction"}}}));
    s.at(next.first)["active"] = false;
    const auto retry = button(panel, "RetryButton", "Retry", "#F29C38", vec2(0, -300), vec2(520, 170),
                              Json::array({{{"target", ref(menu)}, {"method", "onRetryAction"}}}));
    s.at(retry.first)["active"] = false;

    const int tutorial = s.object("Tutorial", panel);
    s.rect(tutorial, vec2(0.5, 0), vec2(0.5, 0), vec2(0.5, 0), vec2(0, 260), vec2(800, 300));
    const int tutorialGroup = s.component(tutorial, "CanvasGroup", {{"blocksRaycasts", false}});
    const auto hint = label(tutorial, "Text", "Drag to drive", 56, vec2(0, 1), vec2(1, 1), vec2(0, -40), vec2(0, 80));
    const int arrow = s.object("Arrow", tutorial);
    s.rect(arrow, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, -10), vec2(640, 16));
    s.component(arrow, "Image", {{"color", Json::array({1, 1, 1, 0.6})}, {"raycastTarget", false}});
    const int hand = s.object("Hand", tutorial);
    s.rect(hand, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, -70), vec2(90, 120));
    s.component(hand, "Image", {{"color", "#FFE0C2"}, {"raycastTarget", false}});
    s.component(tutorial, "UITutorial",
                {{"_canvasGroup", ref(tutorialGroup)},
                 {"_text", ref(hint.second)},
                 {"_arrowImage", ref(arrow)},
                 {"_handImage", ref(hand)}});
    s.component(menu, "UIGameMenuCanvas",
                {{"_type", 1},
                 {"_levelText", ref(title.second)},
                 {"_levelFailure", ref(failureImage)},
                 {"_levelSuccess", ref(successImage)},
                 {"_retryBtn", ref(retry.second)},
                 {"_nextBtn", ref(next.second)},
                 {"_joystick", ref(touchArea)},
                 {"_tutorial", ref(tutorial)}});

    // The developer panel: three fingers held on the upper half open it.
    const int dev = canvasObject("ControlPanel", 20);
    const int devPanel = s.object("Panel", dev);
    s.at(devPanel)["active"] = false;
    s.rect(devPanel, vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 0), vec2(900, 900));
    s.component(devPanel, "Image", {{"color", Json::array({0.05, 0.05, 0.08, 0.92})}});
    const auto devLevel = label(devPanel, "LevelText", "Level: 1", 64, vec2(0, 1), vec2(1, 1), vec2(0, -80), vec2(0, 100));
    const auto devGold = label(devPanel, "GoldText", "", 48, vec2(0, 1), vec2(1, 1), vec2(0, -170), vec2(0, 80));
    button(devPanel, "LevelUp", "Level +1", "#3B6FD9", vec2(0, 120), vec2(600, 130),
           Json::array({{{"target", ref(dev)}, {"method", "increaseLevel"}, {"argument", 1}}}));
    button(devPanel, "ResetSave", "Reset save", "#D9483B", vec2(0, -40), vec2(600, 130),
           Json::array({{{"target", ref(dev)}, {"method", "resetSave"}}}));
    button(devPanel, "Close", "Close", "#2F8F6B", vec2(0, -200), vec2(600, 130),
           Json::array({{{"target", ref(dev)}, {"method", "hidePanel"}}}));
    s.component(dev, "ControlPanelController",
                {{"data", asset("data/DataSO")},
                 {"levelText", ref(devLevel.second)},
                 {"goldText", ref(devGold.second)},
                 {"panel", ref(devPanel)}});

    // Wiring of the managers.
    Json starts = Json::array();
    for (int id : startPieceRefs) starts.push_back(ref(id));
    s.setField(pieceManagerObject, pieceManagerId, "start_Pieces", starts);
    s.setField(pieceManagerObject, pieceManagerId, "player", ref(vehicle));
    s.setField(pieceManagerObject, pieceManagerId, "water", ref(water));
    s.setField(pieceManagerObject, pieceManagerId, "pieceData", asset("data/PieceData"));
    s.setField(pieceManagerObject, pieceManagerId, "body", ref(body));
    s.setField(pieceManagerObject, pieceManagerId, "fakeBody", ref(fakeBody));
    Json builds = Json::array();
    for (int id : buildControllers) builds.push_back(ref(id));
    s.setField(buildManagerObject, buildManagerId, "buildControllers", builds);
    Json rotating = Json::array();
    for (int id : rotatingObjects) rotating.push_back(ref(id));
    s.setField(upgradeObject, upgradeBuildingId, "upgradeUI", upgradeUI);
    s.setField(upgradeObject, upgradeBuildingId, "rotatingObjects", rotating);
    s.setField(upgradeObject, upgradeBuildingId, "upgradeCam", ref(upgradeCamId));
    s.setField(game, levelManagerId, "pieceManager", ref(pieceManagerId));
    s.setField(game, gameManagerId, "_uiManager", ref(uiManagerId));
    s.setField(game, gameManagerId, "_levelManager", ref(levelManagerId));
    s.setField(game, gameManagerId, "_pieceManager", ref(pieceManagerId));
    (void)shopObjects;

    files.insert(files.begin(), {fmt::format("scenes/{0}.json", levelFolder(d)), s.text()});
    return files;
}

GeneratedFile generateBuildList(const std::vector<LevelDescription>& levels, const std::vector<std::string>& extra) {
    Json list = Json::array();
    for (const LevelDescription& d : levels) list.push_back(fmt::format("scenes/{0}", levelFolder(d)));
    Json doc{{"scenes", list}};
    if (!extra.empty()) doc["extra"] = extra;
    return {"build.json", doc.dump() + "\n"};
}

}  // namespace levelgen
