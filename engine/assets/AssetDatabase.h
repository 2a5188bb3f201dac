#pragma once
// The run's assets: data assets and template prototypes loaded by path, and the build list.
// A RuntimeModule, so everything it holds lives exactly as long as its runtime.

#include "engine/assets/Asset.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/AssetLinks.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class AssetDatabase final : public RuntimeModule {
public:
    AssetDatabase();
    ~AssetDatabase() override;

    [[nodiscard]] static AssetDatabase& current();

    // "data/DataSO" and "data/DataSO.json" name the same file; backslashes and "./" are normalised.
    [[nodiscard]] static std::string normalise(std::string_view path);
    [[nodiscard]] std::filesystem::path fileOf(const std::string& normalisedPath) const;

    Object* load(std::string_view path);
    SceneObject* loadTemplate(std::string_view path);
    void adopt(std::unique_ptr<Asset> asset, std::string_view path);
    [[nodiscard]] std::string pathOf(const Object* obj) const;
    const BuildList& buildList();

    // Template files being read, outermost first, so that a template that includes itself (directly
    // or through others, from a template or from a scene entry) is an error instead of endless
    // recursion. beginInclude throws std::runtime_error naming the chain ("a -> b -> a"), or when
    // templates nest deeper than kMaxIncludeDepth; every successful beginInclude needs an
    // endInclude.
    static constexpr size_t kMaxIncludeDepth = 32;
    void beginInclude(const std::string& normalisedPath);
    void endInclude() noexcept;

    // Assets that are not JSON documents (audio clips, ...): when no "<path>.json" exists, each
    // loader is asked in turn with the path; the first asset returned is kept like a loaded one.
    // A loader returns nullptr when it has no file for the path, and logs its own errors.
    using FileLoader = std::function<std::unique_ptr<Asset>(const std::string& normalisedPath)>;
    static void addFileLoader(FileLoader loader);

    // Objects of the prototypes live here: a scene that never runs.
    [[nodiscard]] Scene& prototypes() { return *prototypes_; }

private:
    std::map<std::string, std::unique_ptr<Asset>> assets_;
    std::map<std::string, SceneObject*> templates_;
    std::map<const Object*, std::string> paths_;
    std::vector<std::unique_ptr<Asset>> unnamed_;
    std::unique_ptr<Scene> prototypes_;
    std::optional<BuildList> buildList_;
    AssetLinks previousLinks_;
    std::vector<std::string> loading_;  // the include chain, see beginInclude
};

}  // namespace engine
