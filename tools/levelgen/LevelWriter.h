#pragma once
// One level's generation, step by step: each step adds its objects to the scene and keeps the ids
// that later steps wire together. The world's steps are in LevelScene.cpp, the screen's (HUD,
// level menu, developer panel) in LevelScreen.cpp.

#include "tools/levelgen/LevelScene.h"
#include "tools/levelgen/SceneBuilder.h"

#include <array>
#include <string>
#include <vector>

namespace levelgen {

class LevelWriter {
public:
    explicit LevelWriter(const LevelDescription& d);
    [[nodiscard]] std::vector<GeneratedFile> write();

private:
    struct PieceGeometry {
        float centreX = 0, centreZ = 0;
    };

    // The world.
    void materials();
    void managers();
    void sound();
    void cameraAndLight();
    void water();
    void giant();
    void piece(const Cell& cell);
    void payPoints(const Cell& cell, int piece, int partId);
    void tufts(const Cell& cell, int piece);
    void shops(const Cell& cell, int piece);
    void buildingSites(const Cell& cell, int piece);
    void upgradeBuilding(const Cell& cell, int piece);
    void vehicle();
    void views();
    // The screen.
    void hud();
    void shopPointer();
    void goalView();
    void levelMenu();
    void developerPanel();
    void wiring();

    [[nodiscard]] PieceGeometry pieceCentre(const Cell& c) const;
    // A point of a piece given as a fraction of its size from its centre, on the surface, in the
    // piece's space (the seams' curves included).
    [[nodiscard]] std::array<double, 3> onPiece(const Cell& c, double fx, double fz) const;
    [[nodiscard]] double ground(double x, double z) const;
    [[nodiscard]] Json mat(const char* name) const;
    [[nodiscard]] std::string folder() const;
    // A close-up camera child of `building` that frames a building `size` across and `height` tall.
    int closeUp(const std::string& name, int building, double size, double height, int priority);
    void addMesh(int object, const std::string& meshPath, const char* material);
    int canvasObject(const std::string& name, int order);
    std::pair<int, int> label(int parent, const std::string& name, const std::string& text, int size, Json anchorMin,
                              Json anchorMax, Json pos, Json sizeDelta);
    std::pair<int, int> button(int parent, const std::string& name, const std::string& caption,
                               const std::string& colour, Json pos, Json size, Json onClick);

    const LevelDescription& d_;
    std::vector<GeneratedFile> files_;
    SceneBuilder s_;
    SplitMix rng_;
    std::string mats_;
    float width_ = 0, depth_ = 0;

    int game_ = 0, levelManagerId_ = 0, gameManagerId_ = 0, pieceManagerObject_ = 0, pieceManagerId_ = 0;
    int buildManagerObject_ = 0, buildManagerId_ = 0, uiManagerObject_ = 0, uiManagerId_ = 0;
    int water_ = 0, body_ = 0, fakeBody_ = 0, vehicle_ = 0, controller_ = 0;
    int playCam_ = 0, pointSell_ = 0;
    int upgradeObject_ = 0, upgradeBuildingId_ = 0, upgradeCamId_ = 0;
    std::vector<int> startPieceRefs_, buildControllers_, rotatingObjects_;
    Json upgradeUI_ = Json::array();
};

}  // namespace levelgen
