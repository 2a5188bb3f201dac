#pragma once
// Turns a level description into the files of its level: the scene (scenes/Level<n>.json), one
// mesh per piece of the body (meshes/Level<n>/...) and the level's materials
// (materials/Level<n>/...). The same description always gives the same bytes.

#include "tools/levelgen/LevelDescription.h"

#include <string>
#include <vector>

namespace levelgen {

struct GeneratedFile {
    std::string path;  // relative to the assets folder
    std::string text;
};

// The height of the giant's body at world (x, z) for a grid of `columns` x `rows` pieces.
[[nodiscard]] float bodyHeight(const LevelDescription& d, float x, float z);

[[nodiscard]] std::vector<GeneratedFile> generateLevel(const LevelDescription& d);
// build.json for the levels in order (level n at build index n - 1), with the scenes outside the
// build order (`extra`: demos and examples, loadable by name) kept as given.
[[nodiscard]] GeneratedFile generateBuildList(const std::vector<LevelDescription>& levels,
                                              const std::vector<std::string>& extra = {});

}  // namespace levelgen
