/*
 * Builds each scene of the build list in a throwaway Scene, then loads each JSON file under
 * "templates" and "data", and gathers failures as text lines. Every file is read inside its own
 * try block, so a broken one adds its message and the rest are still checked. Reading also feeds
 * ContentWarnings, whose list is appended at the end.
 */
#include "engine/assets/ContentCheck.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentWarnings.h"
#include "engine/assets/SceneDocument.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

std::vector<std::string> checkContent() {
    std::vector<std::string> problems;
    const fs::path root = Runtime::current().options().assetsDir;
    std::vector<std::string> scenes;
    try {
        const BuildList& list = Scenes::buildList();
        scenes = list.scenePaths;
        scenes.insert(scenes.end(), list.extraPaths.begin(), list.extraPaths.end());
    } catch (const std::exception& e) {
        problems.emplace_back(e.what());
    }
    for (const std::string& path : scenes) {
        try {
            SceneDocument doc = SceneDocument::fromFile(path);
            // A scene of its own that never runs: the objects are made and their fields set, no hook is called.
            Scene scratch("ContentCheck", -1, "");
            (void)doc.createObjects(scratch, false);
            doc.applyFields();
        } catch (const std::exception& e) {
            problems.emplace_back(e.what());
        }
    }
    std::vector<std::string> assets;
    for (const char* folder : {"templates", "data"}) {
        std::error_code ec;
        // The error_code overloads make a missing folder end the loop without a throw, so it
        // counts as holding no files.
        for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json" && it->is_regular_file(ec))
                assets.push_back(fs::relative(it->path(), root).replace_extension().generic_string());
    }
    // Directory order is unspecified; sorting gives the report a repeatable order.
    std::sort(assets.begin(), assets.end());
    for (const std::string& path : assets) {
        try {
            if (!AssetDatabase::current().load(path)) problems.push_back(path + ": cannot be loaded");
        } catch (const std::exception& e) {
            problems.emplace_back(e.what());
        }
    }
    // Read after both loops because the loads above can add to this list.
    const auto& warnings = ContentWarnings::all();
    problems.insert(problems.end(), warnings.begin(), warnings.end());
    return problems;
}

}  // namespace engine
