/*
 * Turns a request for a scene, given as a build index, name, path or raw text, into a
 * FileSceneSource and hands it to the current runtime, which returns the operation to the caller.
 * Names are looked up in the build order first and among the extra scenes second. The source then
 * builds its scene over repeated buildStep calls that keep their place in its own members.
 * Requests that match nothing end in one shared failure path, which logs, reports and returns a
 * failed operation.
 */
#include "engine/assets/Scenes.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneDocument.h"
#include "engine/reflect/Json.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

namespace engine {

std::string BuildList::nameOf(int index) const {
    // An index outside the list gives an empty string, so callers need no range check of their
    // own.
    if (index < 0 || index >= static_cast<int>(scenePaths.size())) return {};
    return std::filesystem::path(scenePaths[index]).filename().string();
}

int BuildList::indexOf(std::string_view name) const {
    // The first match wins: of two entries that answer to the same name, only the full path
    // reaches the later one.
    for (size_t i = 0; i < scenePaths.size(); ++i)
        if (nameOf(static_cast<int>(i)) == name || scenePaths[i] == name) return static_cast<int>(i);
    return -1;
}

// The pointer refers into extraPaths, so it holds only while that list is unchanged.
const std::string* BuildList::extraNamed(std::string_view name) const {
    for (const std::string& p : extraPaths)
        if (p == name || std::filesystem::path(p).stem().string() == name) return &p;
    return nullptr;
}

namespace {

// Builds a scene file in stages: read; make the objects, kObjectsPerStep entries at a time; set
// the fields. The progress reported is the share of that work done, so a large scene's bar rises
// over several frames.
class FileSceneSource final : public SceneSource {
public:
    // With `text` set, the path is never opened and serves only as the scene's name and in
    // messages.
    FileSceneSource(std::string path, int index, std::optional<std::string> text = std::nullopt)
        : path_(std::move(path)), index_(index), text_(std::move(text)) {}
    std::string sceneName() const override { return std::filesystem::path(path_).stem().string(); }
    std::string scenePath() const override { return path_; }
    int buildIndex() const override { return index_; }
    static constexpr size_t kObjectsPerStep = 128;
    static constexpr float kRead = 0.1f;     // share of the work after reading
    static constexpr float kObjects = 0.8f;  // after making the objects

    // Each call does one stage and returns the total progress. For a file of 320 entries the calls
    // return 0.1 (read), 0.38, 0.66 and 0.8 (128, 256 and 320 entries made), then 1 once the
    // fields are set. Calls must stop at 1: doc_ is empty again by then, so another call would
    // start by reading the file anew.
    float buildStep(Scene& into) override {
        if (!doc_) {
            doc_.emplace(text_ ? SceneDocument(json::parse(*text_, path_), path_)
                               : SceneDocument::fromFile(path_));
            return kRead;
        }
        if (!objectsMade_) {
            const float made = doc_->createObjectsStep(into, true, kObjectsPerStep);
            // Stays false until the last slice, which also sets the parent links, so fields are
            // never applied to a partly made scene.
            objectsMade_ = made >= 1.0f;
            return kRead + (kObjects - kRead) * made;
        }
        doc_->applyFields();
        // Frees the parsed document and its pending field list, which nothing needs once the
        // fields are set.
        doc_.reset();
        return 1.0f;
    }

private:
    std::string path_;
    int index_;
    std::optional<std::string> text_;
    std::optional<SceneDocument> doc_;
    bool objectsMade_ = false;
};

// Gives callers an operation in the failed state instead of a null pointer, after telling both the
// log and the load error handler.
std::shared_ptr<AsyncOperation> failed(const std::string& text) {
    Log::error(text);
    Runtime& rt = Runtime::current();
    if (auto report = rt.onLoadError) report(text);  // a copy: the handler may replace itself
    return Runtime::failedOperation(text);
}

std::shared_ptr<AsyncOperation> start(int index, LoadSceneMode mode, bool async) {
    const BuildList& list = Scenes::buildList();
    // Checked here because the list is indexed directly below; negative indices fail the same way.
    if (index < 0 || index >= static_cast<int>(list.scenePaths.size()))
        return failed(
            fmt::format("[Scenes::load] Scene with build index {0} couldn't be loaded because it is not in "
                        "the build list ({1} scenes)",
                        index, list.scenePaths.size()));
    auto src = std::make_unique<FileSceneSource>(list.scenePaths[index], index);
    Runtime& rt = Runtime::current();
    return async ? rt.loadSceneAsync(std::move(src), mode) : rt.loadScene(std::move(src), mode);
}

int indexByName(std::string_view name) { return Scenes::buildList().indexOf(name); }

// A scene outside the build order, by name; nullptr when there is none.
std::shared_ptr<AsyncOperation> startExtra(std::string_view name, LoadSceneMode mode, bool async) {
    const std::string* path = Scenes::buildList().extraNamed(name);
    // Null is not reported here, so the caller can fail with its own message.
    if (!path) return nullptr;
    // The source gets its own copy of the path, and -1 marks the scene as outside the build order.
    auto src = std::make_unique<FileSceneSource>(*path, -1);
    Runtime& rt = Runtime::current();
    return async ? rt.loadSceneAsync(std::move(src), mode) : rt.loadScene(std::move(src), mode);
}

}  // namespace

const BuildList& Scenes::buildList() { return AssetDatabase::current().buildList(); }
int Scenes::sceneCountInBuildSettings() { return static_cast<int>(buildList().scenePaths.size()); }

std::shared_ptr<AsyncOperation> Scenes::load(int buildIndex, LoadSceneMode mode) {
    return start(buildIndex, mode, false);
}
// A name found in both lists loads the build-order scene, with its real index.
std::shared_ptr<AsyncOperation> Scenes::load(std::string_view name, LoadSceneMode mode) {
    const int i = indexByName(name);
    if (i < 0) {
        if (auto op = startExtra(name, mode, false)) return op;
        return failed(fmt::format(
            "[Scenes::load] Scene '{0}' couldn't be loaded because it is not in the build list", name));
    }
    return start(i, mode, false);
}
std::shared_ptr<AsyncOperation> Scenes::loadAsync(int buildIndex, LoadSceneMode mode) {
    return start(buildIndex, mode, true);
}
std::shared_ptr<AsyncOperation> Scenes::loadAsync(std::string_view name, LoadSceneMode mode) {
    const int i = indexByName(name);
    if (i < 0) {
        if (auto op = startExtra(name, mode, true)) return op;
        return failed(fmt::format(
            "[Scenes::load] Scene '{0}' couldn't be loaded because it is not in the build list", name));
    }
    return start(i, mode, true);
}

std::shared_ptr<AsyncOperation> Scenes::unloadAsync(Scene& scene) {
    return Runtime::current().unloadScene(scene);
}
std::shared_ptr<AsyncOperation> Scenes::unloadAsync(std::string_view name) {
    // Only the first loaded scene of that name is unloaded when several share it.
    Scene* s = getSceneByName(name);
    if (!s) return failed(fmt::format("[Scenes::unloadAsync] Scene '{0}' is not loaded", name));
    return unloadAsync(*s);
}

std::shared_ptr<AsyncOperation> Scenes::loadFromText(std::string text, std::string path, LoadSceneMode mode,
                                                     bool async) {
    auto src = std::make_unique<FileSceneSource>(std::move(path), -1, std::move(text));
    Runtime& rt = Runtime::current();
    (void)AssetDatabase::current();  // asset references in the text resolve through it
    return async ? rt.loadSceneAsync(std::move(src), mode) : rt.loadScene(std::move(src), mode);
}

Scene* Scenes::activeScene() { return Runtime::current().activeScene(); }
Scene* Scenes::getSceneByName(std::string_view name) {
    for (Scene* s : Runtime::current().scenes())
        if (s->name() == name) return s;
    return nullptr;
}
// Extra scenes load with index -1, so asking for -1 can return one of them, the first in the
// runtime's order.
Scene* Scenes::getSceneByBuildIndex(int index) {
    for (Scene* s : Runtime::current().scenes())
        if (s->buildIndex() == index) return s;
    return nullptr;
}
int Scenes::sceneCount() { return static_cast<int>(Runtime::current().scenes().size()); }

}  // namespace engine
