#pragma once
// The small meshes every level shares (meshes/Props/...): hair tufts as clusters of tapered
// strands, stacked hair as bundles, the barber pole, the scaffold, the upgrade building, the
// vehicle's toothed blade and spoked wheel; and each level's barber shop. Colours are in the vertices, so one white material
// draws them all (the hair's vertices are grey, tinted by the level's hair material).

#include "tools/levelgen/LevelScene.h"

#include <string>
#include <vector>

namespace levelgen {

// Where the props live, relative to the assets folder.
inline constexpr const char* kPropsFolder = "meshes/Props";

[[nodiscard]] std::vector<GeneratedFile> generateProps();

// A building's parts that never move make one mesh, so that a building costs one draw however many
// pieces it is built of: the upgrade building (walls, roof, door, sign) is shared by every level;
// the barber shop (walls, roof in `roofColour` "#RRGGBB", door, awning) is written per level.
// Both stand on their origin, facing +Z.
inline constexpr const char* kUpgradeBuildingModel = "UpgradeBuilding";
[[nodiscard]] GeneratedFile barberShopModel(const std::string& path, const std::string& roofColour);

}  // namespace levelgen
