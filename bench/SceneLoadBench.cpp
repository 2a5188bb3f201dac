// A level's scene file read into objects: level 5 (560 KB, 1,023 hair tufts, each an instance of
// the tuft template) read, parsed and built into a scene that is not running (objects, components,
// fields, parent links; no lifecycle calls), then destroyed. Compared with nlohmann/json parsing
// the same text into its document, the least any load must do.
//
//     RATIO scene_load_vs_json_parse <median> <min> <max>

#include "bench/BenchMain.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneDocument.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileSystem.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kScene = "scenes/Level5.json";

std::filesystem::path assetsDir() {
    if (const char* env = std::getenv("TRIMLANDS_ASSETS")) return env;
    return std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets";
}

void BM_SceneLoad(benchmark::State& state) {
    engine::RuntimeOptions o;
    o.assetsDir = assetsDir();
    o.dataDir = std::filesystem::temp_directory_path() / "trimlands-scene-load-bench";
    engine::Runtime rt(o);
    size_t objects = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<engine::Scene>("Level5", 4, kScene);
        engine::SceneDocument doc = engine::SceneDocument::fromFile(kScene);
        const auto roots = doc.createObjects(*scene, true);
        doc.applyFields();
        objects = roots.size();
        scene.reset();
    }
    state.counters["roots"] = static_cast<double>(objects);
}

void BM_JsonParse(benchmark::State& state) {
    const std::string text = engine::FileSystem::readText(assetsDir() / kScene);
    for (auto _ : state) {
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
}

BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

TRIMLANDS_BENCH_RATIOS({{"scene_load_vs_json_parse", "BM_SceneLoad", "BM_JsonParse"}})
