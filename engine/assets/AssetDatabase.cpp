/*
 * Turns a path under the assets folder into a live object and hands back that same object on later
 * loads. A load normalises the path, looks in the caches, then parses the file: a document with
 * "objects" is built as a template in the prototype scene, another is created by its "type" and
 * filled from its "fields". A path with no file is offered to the registered loaders. Data assets
 * are owned here, while templates belong to the prototype scene and are cached as plain pointers.
 * Loads can nest, and loading_ holds the chain of templates being built.
 */
#include "engine/assets/AssetDatabase.h"

#include "engine/assets/ContentWarnings.h"
#include "engine/assets/SceneDocument.h"
#include "engine/core/CoreAccess.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {
// Content through the guarded opening; a missing file is `ok` false, any other fault throws.
std::string readText(const std::filesystem::path& p, bool& ok) {
    std::error_code ec;
    ok = std::filesystem::exists(p, ec);
    if (!ok) return {};
    return FileSystem::readText(p);
}
// Built on first use, so a loader can be registered during static initialisation in any order. The
// list belongs to the process, not to one database.
std::vector<AssetDatabase::FileLoader>& fileLoaders() {
    static std::vector<AssetDatabase::FileLoader> loaders;
    return loaders;
}
}  // namespace

void AssetDatabase::addFileLoader(FileLoader loader) { fileLoaders().push_back(std::move(loader)); }

AssetDatabase::AssetDatabase() : prototypes_(std::make_unique<Scene>("Prototypes", -1, "")) {
    CoreAccess::markAssetOwned(*prototypes_);
    // The links reach the database of whichever runtime is current, so they never point at a
    // database that is gone (runtimes may end in any order).
    static const bool installed = [] {
        // Runs once per process; later databases reuse the installed links. Without a current
        // runtime a path resolves to null and an object to an empty path.
        setAssetLinks({[](const std::string& p) -> Object* {
                           Runtime* rt = Runtime::currentOrNull();
                           return rt ? rt->module<AssetDatabase>().load(p) : nullptr;
                       },
                       [](const Object* o) {
                           Runtime* rt = Runtime::currentOrNull();
                           AssetDatabase* d = rt ? rt->findModule<AssetDatabase>() : nullptr;
                           return d ? d->pathOf(o) : std::string();
                       }});
        return true;
    }();
    (void)installed;
}

namespace {
// The flag is cleared before the hooks run, so a second call does nothing even if the first one
// threw. Exceptions are logged here because the destructor is the caller. If onDisable throws,
// onDestroy is not called.
void retireAsset(Asset& a, bool& enabled) {
    if (!enabled) return;
    enabled = false;
    try {
        a.onDisable();
        a.onDestroy();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}
}  // namespace

// The hooks run while the assets and prototypes all still exist, so one asset may use another in
// onDisable. The prototypes go next, before the assets that their components may refer to.
AssetDatabase::~AssetDatabase() {
    for (auto& [path, a] : assets_) retireAsset(*a, a->enabled_);
    for (auto& a : unnamed_) retireAsset(*a, a->enabled_);
    prototypes_.reset();
    assets_.clear();
    unnamed_.clear();
}

AssetDatabase& AssetDatabase::current() { return Runtime::current().module<AssetDatabase>(); }

// Gives the cache key for a path, or an empty string when the path is refused. For example
// ".\data\DataSO.json" becomes "./data/DataSO.json", then "data/DataSO". Backslashes are converted
// first so that the later checks see each separator.
std::string AssetDatabase::normalise(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.rfind("./", 0) == 0) p.erase(0, 2);
    if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) p.erase(p.size() - 5);
    // Paths come from content files: they must stay inside the assets folder.
    if (p.empty() || p.front() == '/') return {};
    size_t start = 0;
    // The bound includes p.size() so that a trailing slash is caught: "data/" leaves start at 5,
    // the size, and the empty last part refuses it. "a//b" fails the same way.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        std::string_view part(p.data() + start, (end == std::string::npos ? p.size() : end) - start);
        if (part == ".." || part.empty()) return {};
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return p;
}

std::filesystem::path AssetDatabase::fileOf(const std::string& normalisedPath) const {
    return Runtime::current().options().assetsDir / (normalisedPath + ".json");
}

// Returns null for a refused path, or when neither a file nor a loader provides the object;
// malformed content throws instead.
Object* AssetDatabase::load(std::string_view rawPath) {
    const std::string path = normalise(rawPath);
    if (path.empty()) {
        Log::error(fmt::format("[Resources::load] '{0}' is not a path inside the assets folder", rawPath));
        return nullptr;
    }
    if (auto it = assets_.find(path); it != assets_.end()) return it->second.get();
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) beginInclude(path);  // throws
    bool ok = false;
    const std::string text = readText(fileOf(path), ok);
    if (!ok) {
        // Loaders are asked in order of registration and the first non-null result wins. A file on
        // disk takes precedence over them.
        for (const FileLoader& loader : fileLoaders()) {
            std::unique_ptr<Asset> made = loader(path);
            if (!made) continue;
            Asset& ref = *made;
            if (ref.name().empty()) ref.setName(std::filesystem::path(path).filename().string());
            adopt(std::move(made), path);
            return &ref;
        }
        return nullptr;
    }
    Value doc = json::parse(text, path);
    if (doc.find("objects")) {
        beginInclude(path);
        // Declared after beginInclude, which throws before pushing, so only a path that was really
        // pushed is popped, on return and on exception alike.
        struct Pop {
            AssetDatabase& db;
            ~Pop() { db.endInclude(); }
        } pop{*this};
        SceneDocument d(std::move(doc), path);
        std::vector<SceneObject*> roots;
        // Committed to the cache only once complete: a template that fails reports the same error
        // at every load, and nothing half-built is handed out.
        try {
            roots = d.createObjects(*prototypes_, false);
            if (roots.size() != 1)
                throw std::runtime_error(
                    fmt::format("{0}: a template must have exactly one root object", path));
            d.applyFields();
        } catch (...) {
            // Asks the document for its roots because createObjects may throw before the local
            // list is assigned.
            for (SceneObject* r : d.createdRoots()) CoreAccess::destroyPrototype(*r);
            throw;
        }
        templates_[path] = roots[0];
        paths_[roots[0]] = path;
        return roots[0];
    }
    const Value* type = doc.find("type");
    if (!doc.isObject() || !type || !type->isString())
        throw std::runtime_error(
            fmt::format("{0}: a data asset needs a \"type\" (or a template its \"objects\")", path));
    const TypeInfo* info = TypeRegistry::instance().find(type->asString());
    const TypeInfo* assetBase = TypeRegistry::instance().find<Asset>();
    if (!info || !assetBase || !info->isA(*assetBase) || !info->canCreate())
        throw std::runtime_error(fmt::format("{0}: unknown data asset type '{1}'", path, type->asString()));
    std::unique_ptr<Object> made = info->create();
    // The isA check above is what makes this static_cast valid.
    std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
    Asset& ref = *asset;
    ref.setName(std::filesystem::path(path).filename().string());
    ref.assetPath_ = path;
    // Registered before its fields are read, so a field that links back to this asset finds it in
    // the cache instead of loading it again without end.
    assets_[path] = std::move(asset);
    paths_[&ref] = path;
    if (const Value* fields = doc.find("fields")) {
        // Reports the author's mistakes that still load, naming the file and the field.
        struct AssetContext : ReadContext {
            const std::string* file;
            std::string where;
            std::string_view kind;
            void warning(std::string_view field, const std::string& text) override {
                ContentWarnings::report(*file, where, kind, field, text);
            }
        };
        try {
            AssetContext ctx;
            ctx.file = &path;
            ctx.where = fmt::format("asset '{0}'", type->asString());
            ctx.kind = type->asString();
            readFields(ref, *fields, ctx);
        } catch (const std::exception& e) {
            // Undoes the early registration. Erasing from assets_ destroys the asset, so ref must
            // not be used after that; its hooks have not run.
            paths_.erase(&ref);
            assets_.erase(path);
            throw std::runtime_error(fmt::format("{0}: asset '{1}': {2}", path, type->asString(), e.what()));
        }
    }
    // Set before the hooks, so an asset whose awake throws is still retired at the end. The
    // exception is logged and the asset stays loaded.
    ref.enabled_ = true;
    try {
        ref.awake();
        ref.onEnable();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
    return &ref;
}

// With "a" and "b" in loading_, a request for "a" reports "a -> b -> a". The chain starts at the
// first match, leaving out outer templates that are not part of the cycle.
void AssetDatabase::beginInclude(const std::string& path) {
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
        std::string chain;
        for (auto it = std::find(loading_.begin(), loading_.end(), path); it != loading_.end(); ++it)
            chain += *it + " -> ";
        throw std::runtime_error(fmt::format("{0}: the template contains itself ({1}{0})", path, chain));
    }
    if (loading_.size() >= kMaxIncludeDepth)
        throw std::runtime_error(fmt::format("{0}: templates are nested more than {1} deep ({2} -> ...)",
                                             path, kMaxIncludeDepth, loading_.front()));
    loading_.push_back(path);
}

void AssetDatabase::endInclude() noexcept {
    if (!loading_.empty()) loading_.pop_back();
}

// Null also when the path holds a data asset rather than a template.
SceneObject* AssetDatabase::loadTemplate(std::string_view path) {
    return dynamic_cast<SceneObject*>(load(path));
}

// Takes ownership. An asset with an empty or refused path is kept in unnamed_, where load and
// pathOf cannot find it. Unlike in load, exceptions from awake and onEnable reach the caller.
void AssetDatabase::adopt(std::unique_ptr<Asset> asset, std::string_view rawPath) {
    Asset& ref = *asset;
    std::string path = rawPath.empty() ? std::string() : normalise(rawPath);
    if (!path.empty()) {
        ref.assetPath_ = path;
        paths_[&ref] = path;
        assets_[path] = std::move(asset);
    } else {
        unnamed_.push_back(std::move(asset));
    }
    ref.enabled_ = true;
    ref.awake();
    ref.onEnable();
}

// Compares the address only and does not read the object.
std::string AssetDatabase::pathOf(const Object* obj) const {
    auto it = paths_.find(obj);
    return it == paths_.end() ? std::string() : it->second;
}

// Parsed on first call and kept. The list is stored only after both arrays pass their checks, so a
// failed call leaves nothing behind and the next one reads the file again.
const BuildList& AssetDatabase::buildList() {
    if (buildList_) return *buildList_;
    const auto file = Runtime::current().options().assetsDir / "build.json";
    bool ok = false;
    const std::string text = readText(file, ok);
    if (!ok) throw std::runtime_error(fmt::format("{0}: the build list is missing", "build.json"));
    Value doc = json::parse(text, "build.json");
    const Value* scenes = doc.find("scenes");
    if (!doc.isObject() || !scenes || !scenes->isArray())
        throw std::runtime_error("build.json: expected an object with a \"scenes\" array of scene paths");
    BuildList list;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const Value& s = scenes->asArray()[i];
        if (!s.isString() || normalise(s.asString()).empty())
            throw std::runtime_error(
                fmt::format("build.json: scene {0} must be a path inside the assets folder", i));
        list.scenePaths.push_back(normalise(s.asString()));
    }
    // Optional: without it extraPaths stays empty, whereas a missing "scenes" throws.
    if (const Value* extra = doc.find("extra")) {
        if (!extra->isArray()) throw std::runtime_error("build.json: \"extra\" must be an array of scene paths");
        for (size_t i = 0; i < extra->size(); ++i) {
            const Value& s = extra->asArray()[i];
            if (!s.isString() || normalise(s.asString()).empty())
                throw std::runtime_error(
                    fmt::format("build.json: extra scene {0} must be a path inside the assets folder", i));
            list.extraPaths.push_back(normalise(s.asString()));
        }
    }
    buildList_ = std::move(list);
    return *buildList_;
}

}  // namespace engine
