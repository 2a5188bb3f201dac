#pragma once
// Scene loading from the build list (assets/build.json): by build index or by name, single or
// additive, synchronous (at the end of the frame) or asynchronous.

#include "engine/core/Runtime.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct BuildList {
    std::vector<std::string> scenePaths;  // relative to the assets folder, in build-index order
    // Scenes loadable by name or path that are not part of the build order ("extra" in
    // build.json: demos, examples); they load with build index -1 and are not counted.
    std::vector<std::string> extraPaths;
    // The extra scene of this name or path, or nullptr.
    [[nodiscard]] const std::string* extraNamed(std::string_view name) const;
    // The name of a scene: its file name without folder and extension.
    [[nodiscard]] std::string nameOf(int index) const;
    [[nodiscard]] int indexOf(std::string_view name) const;  // -1 when absent
};

class Scenes {
public:
    // The build list of the current runtime's assets folder (read once, then cached).
    static const BuildList& buildList();
    [[nodiscard]] static int sceneCountInBuildSettings();

    static std::shared_ptr<AsyncOperation> load(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> load(std::string_view name,
                                                LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> loadAsync(int buildIndex,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> loadAsync(std::string_view name,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> unloadAsync(Scene& scene);
    static std::shared_ptr<AsyncOperation> unloadAsync(std::string_view name);
    // Loads scene text directly (tests, tools); `path` names it in messages.
    static std::shared_ptr<AsyncOperation> loadFromText(std::string text, std::string path,
                                                        LoadSceneMode mode = LoadSceneMode::Single,
                                                        bool async = false);

    [[nodiscard]] static Scene* activeScene();
    [[nodiscard]] static Scene* getSceneByName(std::string_view name);
    [[nodiscard]] static Scene* getSceneByBuildIndex(int index);
    [[nodiscard]] static int sceneCount();
};

}  // namespace engine
