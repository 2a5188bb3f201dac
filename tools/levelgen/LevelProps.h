#pragma once
// The small meshes every level shares (meshes/Props/...): hair tufts as clusters of tapered
// strands, stacked hair as bundles, the barber pole and awning, the scaffold, the upgrade sign, the
// vehicle's toothed blade and spoked wheel. Colours are in the vertices, so one white material
// draws them all (the hair's vertices are grey, tinted by the level's hair material).

#include "tools/levelgen/LevelScene.h"

#include <vector>

namespace levelgen {

// Where the props live, relative to the assets folder.
inline constexpr const char* kPropsFolder = "meshes/Props";

[[nodiscard]] std::vector<GeneratedFile> generateProps();

}  // namespace levelgen
