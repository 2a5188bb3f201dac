#include "tools/levelgen/LevelScene.h"

#include "tools/levelgen/GiantBody.h"
#include "tools/levelgen/LevelProps.h"
#include "tools/levelgen/LevelWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace levelgen {

namespace {

GeneratedFile material(const std::string& folder, const std::string& name, const std::string& colour,
                       Json floats = Json::object()) {
    Json fields{{"shader", "Standard"}, {"color", colour}};
    if (!floats.empty()) fields["floats"] = std::move(floats);
    Json m{{"type", "Material"}, {"fields", fields}};
    return {fmt::format("materials/{0}/{1}.json", folder, name), m.dump() + "\n"};
}

// The colour `hex` ("#RRGGBB") darkened to `k` of itself.
std::string darker(const std::string& hex, double k) {
    const unsigned v = static_cast<unsigned>(std::stoul(hex.substr(1, 6), nullptr, 16));
    const auto c = [&](int shift) { return static_cast<unsigned>(std::lround(((v >> shift) & 255u) * k)); };
    return fmt::format("#{0:02X}{1:02X}{2:02X}", c(16), c(8), c(0));
}

std::string propMesh(const char* name) { return fmt::format("{0}/{1}.json", kPropsFolder, name); }

}  // namespace

LevelWriter::LevelWriter(const LevelDescription& d)
    : d_(d), rng_(d.seed), mats_("materials/" + folder()),
      width_(static_cast<float>(d.columns) * d.pieceSize), depth_(static_cast<float>(d.rows) * d.pieceSize) {}

std::string LevelWriter::folder() const { return fmt::format("Level{0}", d_.number); }

Json LevelWriter::mat(const char* name) const { return Json{{"materials", Json::array({asset(mats_ + "/" + name)})}}; }

double LevelWriter::ground(double x, double z) const {
    return bodyHeight(d_, static_cast<float>(x), static_cast<float>(z));
}

LevelWriter::PieceGeometry LevelWriter::pieceCentre(const Cell& c) const {
    // Column 0 is on the player's left (world +X, since screen right is world -X); row 0 is nearest
    // the camera (world +Z) and rows grow up the screen (world -Z).
    return {width_ * 0.5f - (static_cast<float>(c.column) + 0.5f) * d_.pieceSize,
            depth_ * 0.5f - (static_cast<float>(c.row) + 0.5f) * d_.pieceSize};
}

std::array<double, 3> LevelWriter::onPiece(const Cell& c, double fx, double fz) const {
    const PieceGeometry g = pieceCentre(c);
    const auto w = seamWarp(d_, g.centreX + static_cast<float>(fx) * d_.pieceSize,
                            g.centreZ + static_cast<float>(fz) * d_.pieceSize);
    return {w[0] - g.centreX, ground(w[0], w[1]), w[1] - g.centreZ};
}

void LevelWriter::addMesh(int object, const std::string& meshPath, const char* material) {
    s_.component(object, "MeshFilter", {{"mesh", asset(meshPath)}});
    s_.component(object, "MeshRenderer", mat(material));
}

int LevelWriter::closeUp(const std::string& name, int building, double size, double height, int priority) {
    // Framed from the camera's side (+Z), looking down at 38 degrees at the building's middle,
    // far enough that the whole building and a margin fit the 50-degree view.
    constexpr double kPitch = 38.0, kFov = 50.0, kRad = 3.14159265358979 / 180.0;
    const double radius = 0.5 * std::sqrt(size * size * 2 + height * height);
    const double distance = 1.35 * radius / std::tan(kFov * 0.5 * kRad);
    // The controllers make the camera follow the vehicle: the same offset then keeps it above and
    // behind the vehicle, still looking at the building.
    const int focus = s_.object(name + "Focus", building);
    s_.place(focus, vec(0, height * 0.45, 0));
    const int cam = s_.object(name, building);
    const Json offset = vec(0, height * 0.45 + distance * std::sin(kPitch * kRad), distance * std::cos(kPitch * kRad));
    s_.place(cam, offset, vec(kPitch, 180, 0));
    return s_.component(cam, "VirtualCamera",
                        {{"priority", priority}, {"fieldOfView", kFov}, {"lookAt", ref(focus)}, {"followOffset", offset}});
}

void LevelWriter::materials() {
    const std::string f = folder();
    files_.push_back(material(f, "Skin", d_.palette.skin));
    files_.push_back(material(f, "SkinClosed", darker(d_.palette.skin, 0.8)));
    // The hair sways: the tips move most (see the scene shader's sway).
    files_.push_back(material(f, "Hair", d_.palette.hair, {{"_Sway", 0.12}}));
    files_.push_back(material(f, "Water", d_.palette.water));
    files_.push_back(material(f, "Roof", d_.palette.roof));
    files_.push_back(material(f, "Vehicle", d_.palette.vehicle));
    files_.push_back(material(f, "Walls", "#F4F1EA"));
    files_.push_back(material(f, "Blade", "#8A8F96"));
    files_.push_back(material(f, "PayPoint", "#FFD34D"));
    files_.push_back(material(f, "Props", "#FFFFFF"));
    files_.push_back(material(f, "Pointer", "#3DDC84"));
    files_.push_back(material(f, "UpgradeRoof", "#3B6FD9"));
}

void LevelWriter::managers() {
    // Start-up objects: the dispatcher, the store and the application initializer, persistent after
    // the first level that brings them.
    const int startUp = s_.object("StartUp");
    s_.at(startUp)["template"] = "templates/StartUp";

    // Managers; their references are filled in once the objects they name exist.
    game_ = s_.object("GameManager");
    levelManagerId_ = s_.component(game_, "LevelManager", {{"_dataSO", asset("data/DataSO")}});
    gameManagerId_ = s_.component(game_, "GameManager");
    const int hair = s_.object("HairDataManager");
    s_.component(hair, "HairDataManager", {{"hairData", asset("data/HairData")}});
    // Every cut tuft throws its strands from this one system (world space, drawn as strands).
    const int burst = s_.object("HairBurst");
    s_.place(burst, vec(0, 0, 0), vec(-90, 0, 0));
    s_.component(burst, "ParticleSystem",
                 {{"duration", 1},
                  {"looping", false},
                  {"playOnAwake", false},
                  {"simulationSpace", 1},
                  {"emissionEnabled", false},
                  {"rateOverTime", 0},
                  {"shape", 0},
                  {"shapeAngle", 60},
                  {"shapeRadius", 0.25},
                  {"startLifetime", Json::array({0.55, 0.85})},
                  {"startSpeed", Json::array({4.0, 7.0})},
                  {"startSize", Json::array({0.16, 0.24})},
                  {"endColor", Json::array({1, 1, 1, 0})},
                  {"endSize", 0.8},
                  {"gravityModifier", 1.2},
                  {"maxParticles", 600},
                  {"renderMode", 1},
                  {"lengthScale", 3.5},
                  {"velocityScale", 0.05},
                  {"randomSeed", 7}});
    s_.component(burst, "HairBurst", {{"strands", 22}});
    const int coins = s_.object("CoinManager");
    s_.component(coins, "CoinUpdate");
    pieceManagerObject_ = s_.object("PieceManager");
    pieceManagerId_ = s_.component(pieceManagerObject_, "PieceManager");
    buildManagerObject_ = s_.object("BuildManager");
    buildManagerId_ = s_.component(buildManagerObject_, "BuildManager", {{"data", asset("data/BuildingData")}});
    uiManagerObject_ = s_.object("UIManager");
    uiManagerId_ = s_.component(uiManagerObject_, "UIManager");
}

void LevelWriter::sound() {
    // The audio manager (pooled sources into the mixer, switched by the saved `sound` flag), the
    // sound-effect player's table and the game's sound hooks.
    const int manager = s_.object("AudioManager");
    s_.component(manager, "AudioManager", {{"_mixer", asset("data/MainMixer")}, {"_audioParent", ref(manager)}});
    const int player = s_.object("AudioPlayer");
    // AudioFX values, in order from 1.
    static constexpr const char* kEffects[] = {"Cut", "PickUp", "Sell", "Pay", "PieceOpen", "Upgrade", "LevelComplete",
                                               "Music"};
    Json table = Json::array();
    for (int k = 0; k < 8; ++k)
        table.push_back({{"soundFX", k + 1}, {"audio", asset(fmt::format("data/audio/{0}", kEffects[k]))}});
    s_.component(player, "AudioPlayer", {{"_audioList", table}});
    s_.component(player, "GameSounds");
}

void LevelWriter::cameraAndLight() {
    const int camera = s_.object("Main Camera");
    s_.at(camera)["tag"] = "MainCamera";
    s_.place(camera, vec(0, 20, depth_ * 0.5 + 12), vec(50, 180, 0));
    s_.component(camera, "Camera",
                 {{"fieldOfView", 60}, {"clearFlags", 2}, {"backgroundColor", "#9FD3E6"}, {"nearClipPlane", 0.3},
                  {"farClipPlane", 500}});
    s_.component(camera, "CameraBrain", {{"defaultBlend", {{"time", 3}}}});
    s_.component(camera, "AudioListener");

    const int sun = s_.object("Sun");
    s_.place(sun, vec(0, 30, 0), vec(55, 150, 0));
    s_.component(sun, "Light", {{"type", 1}, {"color", "#FFF1DC"}, {"intensity", 1.1}});
    // A clear sky; the fog only softens the far water, so the overview shows the whole giant crisply.
    s_.component(sun, "Environment",
                 {{"skyColor", "#5AA7E8"},
                  {"horizonColor", "#CDE8F7"},
                  {"ambientColor", "#A3A8B8"},
                  {"fogColor", "#CDE8F7"},
                  {"fogStartDistance", 220},
                  {"fogEndDistance", 900},
                  {"shadowDistance", 60}});
}

void LevelWriter::water() {
    // The water rises with the first open piece at start, like the vehicle; it reaches well past
    // the giant's head and feet.
    water_ = s_.object("Water");
    s_.at(water_)["layer"] = kWaterLayer;
    const double extent = std::max(width_, depth_) * 4.0 + 600;
    s_.place(water_, vec(0, -0.6 - kClosedDrop, 0), nullptr, vec(extent / 10, 1, extent / 10));
    s_.component(water_, "MeshFilter", {{"primitive", "plane"}});
    s_.component(water_, "MeshRenderer", mat("Water"));
    s_.component(water_, "BoxCollider", {{"size", vec(10, 0.2, 10)}, {"center", vec(0, -0.1, 0)}});
}

void LevelWriter::giant() {
    // What the pieces do not cover of the giant (head, arms, legs, the rim of the back): only seen.
    const auto texts = giantMeshTexts(d_);
    const int giant = s_.object("Giant");
    for (size_t k = 0; k < texts.size(); ++k) {
        GeneratedFile mesh{fmt::format("meshes/{0}/Giant_{1}.json", folder(), kGiantPartNames[k]), texts[k]};
        const int part = s_.object(kGiantPartNames[k], giant);
        addMesh(part, mesh.path, "Skin");
        files_.push_back(std::move(mesh));
    }
}

void LevelWriter::piece(const Cell& cell) {
    Json verts, tris;
    const PieceGeometry g = pieceCentre(cell);
    GeneratedFile mesh{fmt::format("meshes/{0}/Piece_{1}_{2}.json", folder(), cell.column, cell.row),
                       pieceMeshText(d_, cell, g.centreX, g.centreZ, verts, tris)};
    const int piece = s_.object(fmt::format("Piece_{0}_{1}", cell.column, cell.row), body_);
    if (d_.isStartPiece(cell)) startPieceRefs_.push_back(piece);
    s_.at(piece)["layer"] = kTerrainLayer;
    s_.place(piece, vec(g.centreX, -kClosedDrop, g.centreZ));
    s_.component(piece, "MeshFilter", {{"mesh", asset(mesh.path)}});
    s_.component(piece, "MeshRenderer", mat("SkinClosed"));  // the piece manager gives open ones "Skin"
    s_.component(piece, "MeshCollider", {{"vertices", verts}, {"triangles", tris}});
    s_.component(piece, "RayPoint");
    const int partId = s_.component(piece, "BodyPartInfo",
                                    {{"id", cell.row * d_.columns + cell.column + 1}, {"cost", d_.priceOf(cell)}});
    // Dust and sparkles thrown up when the piece rises.
    const int dust = s_.object("Dust", piece);
    s_.place(dust, vec(0, 1.5, 0), vec(-90, 0, 0));
    s_.component(dust, "ParticleSystem",
                 {{"duration", 0.6},
                  {"looping", false},
                  {"playOnAwake", false},
                  {"startLifetime", Json::array({0.8, 1.5})},
                  {"startSpeed", Json::array({3, 7})},
                  {"startSize", Json::array({0.6, 1.4})},
                  {"startColor", "#FFF3D6"},
                  {"endColor", Json::array({1, 0.9, 0.6, 0})},
                  {"gravityModifier", 0.4},
                  {"rateOverTime", 0},
                  {"bursts", Json::array({{{"time", 0}, {"count", 60}}})},
                  {"shape", 0},
                  {"shapeRadius", d_.pieceSize * 0.4},
                  {"shapeAngle", 40},
                  {"randomSeed", cell.row * d_.columns + cell.column + 101}});
    payPoints(cell, piece, partId);
    tufts(cell, piece);
    shops(cell, piece);
    buildingSites(cell, piece);
    upgradeBuilding(cell, piece);
    files_.push_back(std::move(mesh));
}

void LevelWriter::payPoints(const Cell& cell, int piece, int partId) {
    // Pay points on the sides that face another piece (never the water).
    struct Side {
        int dc, dr;
        int place;   // TriggerAreaPlace
        double yaw;  // facing the neighbour
    };
    // Column c - 1 lies at +X ("right"), row r - 1 at +Z ("front").
    const Side sides[] = {{0, -1, 0, 0}, {-1, 0, 1, 90}, {0, 1, 2, 180}, {1, 0, 3, 270}};
    Json areas = Json::array();
    for (const Side& side : sides) {
        const int nc = cell.column + side.dc, nr = cell.row + side.dr;
        if (nc < 0 || nr < 0 || nc >= d_.columns || nr >= d_.rows) continue;
        const double yawRad = side.yaw * 3.14159265358979 / 180.0;
        const double reach = 0.5 - kPayInset / d_.pieceSize;
        const auto p = onPiece(cell, std::sin(yawRad) * reach, std::cos(yawRad) * reach);
        const int pay = s_.object(fmt::format("PayPoint_{0}", side.place), piece);
        s_.at(pay)["active"] = false;
        s_.place(pay, vec(p[0], p[1], p[2]), vec(0, side.yaw, 0));
        s_.component(pay, "BoxCollider", {{"isTrigger", true}, {"size", vec(4, 3, 3)}, {"center", vec(0, 1.5, 0)}});
        s_.at(pay)["components"].back()["enabled"] = false;  // the pay point turns it on once it finds its piece
        s_.component(pay, "PieceController");
        s_.component(pay, "TriggerAreaPlaceInfo", {{"place", side.place}});
        // Child 0 shows the price, child 1 is the marker hidden once paid.
        const int price = s_.object("Price", pay);
        s_.place(price, vec(0, 2.5, 0));
        s_.component(price, "WorldText",
                     {{"text", std::to_string(d_.priceOf({nc, nr}))},
                      {"fontSize", 48},
                      {"characterSize", 0.05},
                      {"color", "#FFFFFF"},
                      {"alignment", 1},
                      {"faceCamera", true}});
        const int marker = s_.object("Marker", pay);
        s_.place(marker, vec(0, 1.5, 0), vec(180, 0, 0), vec(0.6, 0.8, 0.6));
        s_.component(marker, "MeshFilter", {{"primitive", "cone"}});
        s_.component(marker, "MeshRenderer", mat("PayPoint"));
        const int pad = s_.object("Pad", pay);
        s_.place(pad, vec(0, 0.05, 0), nullptr, vec(4, 0.1, 3));
        s_.component(pad, "MeshFilter", {{"primitive", "cube"}});
        s_.component(pad, "MeshRenderer", mat("PayPoint"));
        areas.push_back(ref(pay));
    }
    s_.setField(piece, partId, "areas", areas);
}

void LevelWriter::tufts(const Cell& cell, int piece) {
    // Scattered inside the piece away from its edges and, on a start piece, from its middle.
    const int count = rng_.between(d_.tuftsPerPiece[0], d_.tuftsPerPiece[1]);
    const int tufts = s_.object("Tufts", piece);
    s_.at(tufts)["active"] = false;
    for (int t = 0; t < count; ++t) {
        const TuftKind& kind =
            d_.tuftKinds[static_cast<size_t>(rng_.between(0, static_cast<int>(d_.tuftKinds.size()) - 1))];
        double fx = 0, fz = 0;
        do {
            fx = rng_.range(-0.4, 0.4);
            fz = rng_.range(-0.4, 0.4);
        } while (std::abs(fx) < 0.18 && std::abs(fz) < 0.18 && d_.isStartPiece(cell));
        const bool regrows = rng_.unit() < d_.regrowShare;
        const auto p = onPiece(cell, fx, fz);
        const int tuft = s_.object(fmt::format("Tuft_{0}", t), tufts);
        s_.at(tuft)["template"] = "templates/HairTuft";
        s_.place(tuft, vec(p[0], p[1], p[2]), vec(0, rng_.range(0, 360), 0), vec(kind.size, kind.size, kind.size));
        s_.at(tuft)["fields"] = Json{{"HairCut", {{"cutDuration", r3(kind.cutSeconds)}, {"canRespawn", regrows}}},
                                     {"MeshRenderer", mat("Hair")}};
    }
}

void LevelWriter::shops(const Cell& cell, int piece) {
    for (size_t i = 0; i < d_.shops.size(); ++i) {
        if (!(d_.shops[i].piece == cell)) continue;
        // A barber shop: a white house with a flat red roof, a striped awning over its door and
        // the turning striped pole beside it, all facing the camera (+Z).
        const auto p = onPiece(cell, 0.22, -0.22);
        const int shop = s_.object(fmt::format("BarberShop_{0}", i + 1), piece);
        s_.place(shop, vec(p[0], p[1], p[2]));
        s_.at(shop)["active"] = false;
        // Walls, roof, door and awning are one mesh; the pole turns, so it stays apart.
        const std::string model = fmt::format("meshes/{0}/BarberShop.json", folder());
        if (std::none_of(files_.begin(), files_.end(), [&](const GeneratedFile& f) { return f.path == model; }))
            files_.push_back(barberShopModel(model, d_.palette.roof));
        addMesh(s_.object("Model", shop), model, "Props");
        const int pole = s_.object("BarberPole", shop);
        s_.place(pole, vec(1.35, 0.2, 1.6), nullptr, vec(0.9, 0.9, 0.9));
        addMesh(pole, propMesh("BarberPole"), "Props");
        s_.component(pole, "ObjectRotator", {{"rotateSpeed", 120}, {"y_Dir", true}});
        const int fx = s_.object("MoneyEffect", shop);
        s_.place(fx, vec(0, 3.5, 0), vec(-90, 0, 0));
        const int particle = s_.component(fx, "ParticleSystem",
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
        s_.component(shop, "BoxCollider", {{"isTrigger", true}, {"size", vec(6, 4, 6)}, {"center", vec(0, 1.5, 0)}});
        s_.component(shop, "BarberShopController",
                     {{"timerBetweenDecrease", r3(d_.shops[i].interval)},
                      {"sellPrice", d_.shops[i].price},
                      {"moneyParticle", ref(particle)}});
    }
}

void LevelWriter::buildingSites(const Cell& cell, int piece) {
    for (size_t i = 0; i < d_.buildingSites.size(); ++i) {
        if (!(d_.buildingSites[i].piece == cell)) continue;
        const auto p = onPiece(cell, -0.2, 0.2);
        const int site = s_.object(fmt::format("BuildingSite_{0}", i + 1), piece);
        s_.at(site)["active"] = false;
        s_.place(site, vec(p[0], p[1], p[2]));
        // The building rises inside the scaffold as blocks come in.
        const int model = s_.object("Building", site);
        s_.place(model, vec(0, 2, 0), nullptr, vec(4, 4, 4));
        s_.component(model, "MeshFilter", {{"primitive", "cube"}});
        const int renderer = s_.component(model, "MeshRenderer", mat("Walls"));
        const int scaffold = s_.object("Scaffold", site);
        addMesh(scaffold, propMesh("Scaffold"), "Props");
        const int pad = s_.object("TriggerArea", site);
        s_.place(pad, vec(0, 0.05, 0), nullptr, vec(7, 0.1, 7));
        s_.component(pad, "MeshFilter", {{"primitive", "cube"}});
        s_.component(pad, "MeshRenderer", mat("Roof"));
        const int label = s_.object("Progress", site);
        s_.place(label, vec(0, 7.2, 0));
        const int text = s_.component(label, "WorldText",
                                      {{"text", fmt::format("0/{0}", d_.buildingSites[i].blocks)},
                                       {"fontSize", 48},
                                       {"characterSize", 0.04},
                                       {"color", "#FFFFFF"},
                                       {"alignment", 1},
                                       {"faceCamera", true}});
        const int vcam = closeUp("BuildingCam", site, 7.0, 7.5, 1);
        s_.component(site, "BoxCollider", {{"isTrigger", true}, {"size", vec(7, 4, 7)}, {"center", vec(0, 1.5, 0)}});
        const int controller = s_.component(
            site, "BuildController",
            {{"buildingInfo",
              {{"buildingID", static_cast<int>(i) + 1},
               {"buildingCost", d_.buildingSites[i].blocks},
               {"buildingCurrentCost", d_.buildingSites[i].blocks}}},
             {"buildingMainModel", ref(model)},
             {"triggerAreaModel", ref(pad)},
             {"buildingRenderer", ref(renderer)},
             {"build_Rate", 0.2},
             {"buildingUI", ref(text)},
             {"buildingCam", ref(vcam)}});
        buildControllers_.push_back(controller);
    }
}

void LevelWriter::upgradeBuilding(const Cell& cell, int piece) {
    if (!(d_.upgradePiece == cell)) return;
    // A workshop with a blue roof and a sign of its three rows over the door.
    const auto p = onPiece(cell, -0.22, -0.22);
    upgradeObject_ = s_.object("UpgradeBuilding", piece);
    s_.place(upgradeObject_, vec(p[0], p[1], p[2]));
    s_.at(upgradeObject_)["active"] = false;
    addMesh(s_.object("Model", upgradeObject_), propMesh(kUpgradeBuildingModel), "Props");
    upgradeCamId_ = closeUp("UpgradeCam", upgradeObject_, 5.0, 4.5, 2);
    s_.component(upgradeObject_, "BoxCollider",
                 {{"isTrigger", true}, {"size", vec(6, 4, 6)}, {"center", vec(0, 1.5, 0)}});
    upgradeBuildingId_ = s_.component(upgradeObject_, "UpgradeBuildingController");
}

void LevelWriter::vehicle() {
    const PieceGeometry first = pieceCentre(d_.startPieces.front());
    // The vehicle starts on the first start piece, facing up the screen (world -Z), and waits
    // (controller_ and agent off) until the opening animation releases it.
    vehicle_ = s_.object("Vehicle");
    s_.at(vehicle_)["tag"] = "Player";
    s_.at(vehicle_)["layer"] = kPlayerLayer;
    s_.place(vehicle_, vec(first.centreX, ground(first.centreX, first.centreZ) - kClosedDrop, first.centreZ), vec(0, 180, 0));
    const int vehicleBody = s_.object("Body", vehicle_);
    s_.place(vehicleBody, vec(0, 0.55, 0), nullptr, vec(2, 0.7, 3));
    s_.component(vehicleBody, "MeshFilter", {{"primitive", "cube"}});
    s_.component(vehicleBody, "MeshRenderer", mat("Vehicle"));
    const int cabin = s_.object("Cabin", vehicle_);
    s_.place(cabin, vec(0, 1.15, 0.7), nullptr, vec(1.4, 0.6, 0.9));
    s_.component(cabin, "MeshFilter", {{"primitive", "cube"}});
    s_.component(cabin, "MeshRenderer", mat("Vehicle"));
    const int blade = s_.object("Blade", vehicle_);
    s_.at(blade)["layer"] = kSawLayer;
    s_.place(blade, vec(0, 0.3, 1.75));
    s_.component(blade, "BoxCollider", {{"isTrigger", true}, {"size", vec(2.0, 0.8, 0.9)}});
    const int bladeRotator = s_.component(blade, "ObjectRotator", {{"rotateSpeed", 720}, {"y_Dir", true}, {"isClockwise", true}});
    Json bladeModels = Json::array();
    for (int k = 0; k < 4; ++k) {
        const int disc = s_.object(fmt::format("BladeDisc_{0}", k + 1), blade);
        if (k > 0) s_.at(disc)["active"] = false;
        const double widen = 1.0 + 0.15 * k;
        s_.place(disc, vec(0, 0, 0), nullptr, vec(1.8 * widen, 0.08, 0.8 * widen));
        addMesh(disc, propMesh("BladeDisc"), "Props");
        bladeModels.push_back(ref(disc));
    }
    const int carriage = s_.object("Carriage", vehicle_);
    s_.place(carriage, vec(0, 0.95, -0.8));
    const int stackId = s_.component(carriage, "StackController");
    const int firstPos = s_.object("StackFirstPos", carriage);
    s_.place(firstPos, vec(-1.25, 0.25, 0));
    const int outline = s_.object("Outline", carriage);
    s_.at(outline)["active"] = false;
    s_.place(outline, vec(0, 0.3, 0));
    const int outlineMesh = s_.object("OutlineMesh", outline);
    s_.place(outlineMesh, vec(0, 0, 0), nullptr, vec(3.1, 1, 0.8));
    s_.component(outlineMesh, "MeshFilter", {{"primitive", "cube"}});
    s_.component(outlineMesh, "MeshRenderer", {{"materials", Json::array({asset("harvest/materials/Outline.json")})}});
    // Shown with the outline while the stack is full: "FULL" over the carriage, which shakes.
    const int full = s_.object("Full", outline);
    s_.place(full, vec(0, 2.6, 0));
    s_.component(full, "WorldText",
                 {{"text", "FULL"}, {"fontSize", 48}, {"characterSize", 0.025}, {"color", "#FF4D4D"}, {"alignment", 1},
                  {"faceCamera", true}});
    s_.component(full, "Wobble", {{"degrees", 10}, {"speed", 14}});
    const int shake = s_.object("Shake", outline);
    s_.component(shake, "Wobble", {{"target", ref(carriage)}, {"degrees", 3}, {"speed", 40}});
    const Json stackFields{{"stackFirstPos", ref(firstPos)},
                           {"stackPrefab", asset("templates/HairBlock")},
                           {"outLine", ref(outline)},
                           {"outlineAlpha_0", asset("harvest/materials/OutlineFaded.json")},
                           {"stackEase", "OutQuad"},
                           {"playerTransform", ref(vehicle_)}};
    for (const auto& [field, value] : stackFields.items()) s_.setField(carriage, stackId, field, value);
    const int wheel = s_.object("Wheel", vehicle_);
    s_.place(wheel, vec(0, 0.35, -1.1), vec(0, 0, 90));
    const int wheelRotator = s_.component(wheel, "ObjectRotator", {{"rotateSpeed", 360}, {"y_Dir", true}});
    const int wheelMesh = s_.object("WheelMesh", wheel);
    s_.place(wheelMesh, vec(0, 0, 0), nullptr, vec(0.7, 4.4, 0.7));
    addMesh(wheelMesh, propMesh("Wheel"), "Props");
    const int pickup = s_.object("Pickup", vehicle_);
    s_.at(pickup)["layer"] = kPickupLayer;
    s_.place(pickup, vec(0, 0.5, 0));
    s_.component(pickup, "SphereCollider", {{"isTrigger", true}, {"radius", 3.2}});
    s_.component(pickup, "CollectHair");
    const int rayRef = s_.object("RayRef", vehicle_);
    rotatingObjects_ = {bladeRotator, wheelRotator};
    s_.component(vehicle_, "Rigidbody", {{"isKinematic", true}, {"useGravity", false}});
    s_.component(vehicle_, "BoxCollider", {{"size", vec(1.4, 0.8, 0.6)}, {"center", vec(0, 0.5, 1.3)}, {"isTrigger", true}});
    controller_ = s_.component(vehicle_, "PlayerController",
                                       {{"frontSpeed", 7},
                                        {"rotateSpeed", 4},
                                        {"rayRef", ref(rayRef)},
                                        {"raycastFrontOffset", 1.5},
                                        {"whellRotator", ref(wheelRotator)}});
    s_.at(vehicle_)["components"].back()["enabled"] = false;
    // A closed piece lies kClosedDrop below the open ones: more than the agent may step down, so
    // the vehicle stays on the open pieces, and the water has no ground at all.
    // Its plan on the ground: the 2-unit body with its wheels, from the back to the blade's tip.
    s_.component(vehicle_, "NavMeshAgent",
                 {{"radius", 0.6}, {"maxDrop", 1.0}, {"height", 1.5}, {"walkableMask", 16384},
                 {"footprint", vec(2.2, 0, 4.15)}, {"footprintCenter", vec(0, 0, 0.575)}});
    s_.at(vehicle_)["components"].back()["enabled"] = false;
    s_.component(vehicle_, "PlayerGearController",
                {{"gears",
                  Json::array({Json{{"type", 0}, {"maxUpgradeLevel", 5}, {"increaseValue", 1}, {"gear", bladeModels}},
                               Json{{"type", 1}, {"maxUpgradeLevel", 5}, {"increaseValue", 3}, {"gear", Json::array({ref(carriage)})}},
                               Json{{"type", 2}, {"maxUpgradeLevel", 5}, {"increaseValue", 1}, {"gear", Json::array({ref(vehicleBody)})}}})},
                 {"gear_Datas", Json::array({asset("data/GearBlade"), asset("data/GearCarriage"), asset("data/GearSpeed")})}});
}

void LevelWriter::views() {
    // The play view follows the vehicle from above and behind (world +Z side, looking toward -Z);
    // the start camera overlooks the whole giant and doubles as the finish view.
    const PieceGeometry first = pieceCentre(d_.startPieces.front());
    const int playCam = playCam_ = s_.object("PlayCam");
    s_.place(playCam, vec(first.centreX, 16, first.centreZ + 14));
    s_.component(playCam, "VirtualCamera",
                 {{"priority", 11}, {"follow", ref(vehicle_)}, {"followOffset", vec(0, 16, 14)}, {"lookAt", ref(vehicle_)},
                  {"fieldOfView", 55}});
    // The giant's extent above the water; the portrait view's width decides the distance
    // (tan of half the horizontal field of view at 9:16 and 60 degrees vertically: 0.325).
    const GiantShape g = giantShape(d_);
    const double halfX = std::max<double>(g.armEnd[0] + g.armRadius, width_ * 0.5);
    const double zMin = g.headZ - g.headRadius, zMax = g.torsoLength * 1.35;
    constexpr double kPitch = 62.0, kRad = 3.14159265358979 / 180.0;
    const double distance = std::max(1.08 * halfX / 0.325, 0.62 * (zMax - zMin) / 0.577);
    const double centreZ = (zMin + zMax) * 0.5;
    const int startCam = s_.object("StartCam");
    s_.place(startCam, vec(0, distance * std::sin(kPitch * kRad), centreZ + distance * std::cos(kPitch * kRad)),
             vec(kPitch, 180, 0));
    s_.component(startCam, "VirtualCamera", {{"priority", 9}, {"fieldOfView", 60}});
    s_.component(startCam, "StartCam");
    const int celebration = s_.object("Celebration", startCam);
    s_.place(celebration, vec(0, -distance * 0.3, distance * 0.55), vec(-90, 0, 0));
    s_.component(celebration, "ParticleSystem",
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
                 {"randomSeed", static_cast<std::int64_t>(d_.seed % 100000)}});
}

void LevelWriter::shopPointer() {
    // The arrow beside the vehicle that turns toward the nearest barber shop while it carries hair.
    const int holder = s_.object("ShopPointer");
    const int arrow = s_.object("ShopArrow", holder);
    s_.at(arrow)["active"] = false;  // shown by the pointer while there is hair to sell
    s_.place(arrow, vec(0, 0.4, 0));
    const int tip = s_.object("ArrowTip", arrow);
    s_.place(tip, vec(0, 0, 3.4), vec(90, 0, 0), vec(0.9, 1.1, 0.9));
    s_.component(tip, "MeshFilter", {{"primitive", "cone"}});
    s_.component(tip, "MeshRenderer", mat("Pointer"));
    const int pointSell = pointSell_ = s_.component(holder, "PointSellBuilding", {{"pointer", ref(arrow)}});
    s_.setField(uiManagerObject_, uiManagerId_, "pointSell", ref(pointSell));
}

void LevelWriter::wiring() {
    Json starts = Json::array();
    for (int id : startPieceRefs_) starts.push_back(ref(id));
    s_.setField(pieceManagerObject_, pieceManagerId_, "start_Pieces", starts);
    s_.setField(pieceManagerObject_, pieceManagerId_, "player", ref(vehicle_));
    s_.setField(pieceManagerObject_, pieceManagerId_, "water", ref(water_));
    s_.setField(pieceManagerObject_, pieceManagerId_, "pieceData", asset("data/PieceData"));
    s_.setField(pieceManagerObject_, pieceManagerId_, "body", ref(body_));
    s_.setField(pieceManagerObject_, pieceManagerId_, "fakeBody", ref(fakeBody_));
    s_.setField(pieceManagerObject_, pieceManagerId_, "openSkin", asset(mats_ + "/Skin"));
    Json builds = Json::array();
    for (int id : buildControllers_) builds.push_back(ref(id));
    s_.setField(buildManagerObject_, buildManagerId_, "buildControllers", builds);
    Json rotating = Json::array();
    for (int id : rotatingObjects_) rotating.push_back(ref(id));
    s_.setField(upgradeObject_, upgradeBuildingId_, "upgradeUI", upgradeUI_);
    s_.setField(upgradeObject_, upgradeBuildingId_, "rotatingObjects", rotating);
    s_.setField(upgradeObject_, upgradeBuildingId_, "upgradeCam", ref(upgradeCamId_));
    s_.setField(game_, levelManagerId_, "pieceManager", ref(pieceManagerId_));
    s_.setField(game_, gameManagerId_, "_uiManager", ref(uiManagerId_));
    s_.setField(game_, gameManagerId_, "_levelManager", ref(levelManagerId_));
    s_.setField(game_, gameManagerId_, "_pieceManager", ref(pieceManagerId_));

}

void LevelWriter::goalView() {
    // The play view leans toward the next goal (a shop or building site while carrying hair, a pay
    // point the balance covers) and the arrow beside the vehicle points at one too far to show.
    // Made last, so that the identifiers of everything before stay as they were.
    const int framing = s_.component(playCam_, "GoalFraming");
    s_.component(playCam_, "PlayGoal", {{"vehicle", ref(vehicle_)}, {"framing", ref(framing)}, {"pointer", ref(pointSell_)}});
}

std::vector<GeneratedFile> LevelWriter::write() {
    materials();
    managers();
    sound();
    cameraAndLight();
    water();
    giant();
    // The body: one piece per grid cell, all authored kClosedDrop down; what is inside a piece
    // (tufts, buildings, pay points) is inactive until the piece opens.
    body_ = s_.object("body");
    for (int r = 0; r < d_.rows; ++r)
        for (int c = 0; c < d_.columns; ++c) piece({c, r});
    // Shown while the open pieces rise at level start.
    fakeBody_ = s_.object("fakeBody");
    s_.place(fakeBody_, vec(0, -kClosedDrop - 0.4, 0), nullptr, vec(width_ / 10, 1, depth_ / 10));
    s_.component(fakeBody_, "MeshFilter", {{"primitive", "plane"}});
    s_.component(fakeBody_, "MeshRenderer", mat("Skin"));
    vehicle();
    views();
    hud();
    shopPointer();
    levelMenu();
    developerPanel();
    wiring();
    goalView();
    files_.insert(files_.begin(), {fmt::format("scenes/{0}.json", folder()), s_.text()});
    return std::move(files_);
}

std::vector<GeneratedFile> generateLevel(const LevelDescription& d) { return LevelWriter(d).write(); }

GeneratedFile generateBuildList(const std::vector<LevelDescription>& levels, const std::vector<std::string>& extra) {
    Json list = Json::array();
    for (const LevelDescription& d : levels) list.push_back(fmt::format("scenes/Level{0}", d.number));
    Json doc{{"scenes", list}};
    if (!extra.empty()) doc["extra"] = extra;
    return {"build.json", doc.dump() + "\n"};
}

}  // namespace levelgen
