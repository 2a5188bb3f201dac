// Cost of a durable Database::saveGame of five changed game-like assets of about 2 KB each (one
// commit of five files), against two baselines writing the same bytes in the same run: the usual
// durable way (a flushed temporary file renamed over each file, the folder flushed once), and a
// plain overwrite of each file with no flush at all. The text and stream encoding, which only
// saveGame does, is timed on its own too, and the summary counts the flushes of one save.
//
// The files go to a fresh folder under $TRIMLANDS_BENCH_DIR (default: the system's temporary
// folder); flush costs depend on the device under it and on what else writes to it.

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileCommit.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/SaveFileFormat.h"
#include "game/flow/DataSO.h"
#include "game/flow/Database.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace save_bench {

namespace fs = std::filesystem;

// Times a save of five assets next to four simpler or partial operations on the same data, and
// prints how they compare. The asset types fill themselves with fixed values in reset(), so the
// amount of data repeats from run to run. One Store, built on first use, launches the database,
// lets it save the assets and reads the resulting files into memory; the file benchmarks write
// those bytes back to the same paths. RatioReporter gathers the medians by function name and
// prints the comparison after the last run.
struct BenchDataSO : DataSO {
    std::vector<std::int64_t> sessionStarts;
    void reset() override {
        DataSO::reset();
        sessionStarts.clear();
        for (int i = 0; i < 120; ++i) sessionStarts.push_back(1700000000000LL + i * 987654LL);
    }
    static void reflect(engine::TypeBuilder<BenchDataSO>& t) {
        t.field("sessionStarts", &BenchDataSO::sessionStarts);
    }
};
ENGINE_TYPE(BenchDataSO, DataSO)

struct BenchHairData : Telvo::BaseScriptableObject {
    std::vector<int> cutTufts;
    std::int64_t savedAt = 0;
    void reset() override {
        cutTufts.clear();
        // Steps of 7 wrapped at 1000 give a mix of one to three digits: i = 142 gives 994 and i =
        // 143 gives 1. As 7 and 1000 share no factor, the 420 values are all different.
        for (int i = 0; i < 420; ++i) cutTufts.push_back(i * 7 % 1000);
        savedAt = 1700000000000LL;
    }
    static void reflect(engine::TypeBuilder<BenchHairData>& t) {
        t.field("cutTufts", &BenchHairData::cutTufts).field("savedAt", &BenchHairData::savedAt);
    }
};
ENGINE_TYPE(BenchHairData, Telvo::BaseScriptableObject)

struct BuildingState {
    int id = 0;
    int blocks = 0;
    bool built = false;
    float progress = 0;
    static void reflect(engine::TypeBuilder<BuildingState>& t) {
        t.field("id", &BuildingState::id)
            .field("blocks", &BuildingState::blocks)
            .field("built", &BuildingState::built)
            .field("progress", &BuildingState::progress);
    }
};
ENGINE_STRUCT(BuildingState)

struct BenchBuildingData : Telvo::BaseScriptableObject {
    std::vector<BuildingState> buildings;
    void reset() override {
        buildings.clear();
        // The values are matched to the fields by position, so reordering BuildingState would
        // change the data. Entry 4 becomes id 4, 52 blocks, not built, progress 4/41 or about
        // 0.098; progress stays below 1.
        for (int i = 0; i < 40; ++i)
            buildings.push_back({i, i * 13, i % 3 == 0, static_cast<float>(i) / 41.0f});
    }
    static void reflect(engine::TypeBuilder<BenchBuildingData>& t) {
        t.field("buildings", &BenchBuildingData::buildings);
    }
};
ENGINE_TYPE(BenchBuildingData, Telvo::BaseScriptableObject)

struct PieceState {
    int id = 0;
    bool open = false;
    int price = 0;
    static void reflect(engine::TypeBuilder<PieceState>& t) {
        t.field("id", &PieceState::id).field("open", &PieceState::open).field("price", &PieceState::price);
    }
};
ENGINE_STRUCT(PieceState)

struct BenchPieceData : Telvo::BaseScriptableObject {
    std::vector<PieceState> pieces;
    std::vector<int> openOrder;
    void reset() override {
        pieces.clear();
        openOrder.clear();
        // The first 20 pieces are open, and prices run from 150 to 1375. The next loop lists the
        // same 20 ids from 19 down to 0, so the two lists agree.
        for (int i = 0; i < 50; ++i) pieces.push_back({i, i < 20, 150 + i * 25});
        for (int i = 0; i < 20; ++i) openOrder.push_back(19 - i);
    }
    static void reflect(engine::TypeBuilder<BenchPieceData>& t) {
        t.field("pieces", &BenchPieceData::pieces).field("openOrder", &BenchPieceData::openOrder);
    }
};
ENGINE_TYPE(BenchPieceData, Telvo::BaseScriptableObject)

struct GearStep {
    int level = 0;
    float value = 0;
    int price = 0;
    static void reflect(engine::TypeBuilder<GearStep>& t) {
        t.field("level", &GearStep::level).field("value", &GearStep::value).field("price", &GearStep::price);
    }
};
ENGINE_STRUCT(GearStep)

struct BenchGearData : Telvo::BaseScriptableObject {
    int bladeLevel = 0, carriageLevel = 0, speedLevel = 0;
    std::vector<GearStep> steps;
    void reset() override {
        bladeLevel = 3, carriageLevel = 5, speedLevel = 2;
        steps.clear();
        // 45 steps: values rise from 1.0 to about 7.6 and prices from 100 to 4500.
        for (int i = 0; i < 45; ++i)
            steps.push_back({i, 1.0f + static_cast<float>(i) * 0.15f, 100 * (i + 1)});
    }
    static void reflect(engine::TypeBuilder<BenchGearData>& t) {
        t.field("bladeLevel", &BenchGearData::bladeLevel)
            .field("carriageLevel", &BenchGearData::carriageLevel)
            .field("speedLevel", &BenchGearData::speedLevel)
            .field("steps", &BenchGearData::steps);
    }
};
ENGINE_TYPE(BenchGearData, Telvo::BaseScriptableObject)

// A launched store with its five assets, saving into a fresh folder that is removed afterwards.
class Store {
public:
    Store() {
        const char* base = std::getenv("TRIMLANDS_BENCH_DIR");
        // Kept as a string because mkdtemp replaces the six X characters in place and needs a
        // writable buffer. It creates only the last folder, so the base folder must exist.
        std::string templ =
            (base ? fs::path(base) : fs::temp_directory_path()) / "trimlands-savebench-XXXXXX";
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make the benchmark folder");
        dir_ = templ;
        engine::RuntimeOptions o;
        o.dataDir = dir_;
        rt_ = std::make_unique<engine::Runtime>(o);
        rt_->createScene("Bootstrap");
        // The order of this list is a contract: touchEveryAsset casts the assets by index.
        std::vector<engine::Ref<Telvo::BaseScriptableObject>> assets = {
            &engine::Resources::create<BenchDataSO>(), &engine::Resources::create<BenchHairData>(),
            &engine::Resources::create<BenchBuildingData>(), &engine::Resources::create<BenchPieceData>(),
            &engine::Resources::create<BenchGearData>()};
        auto& obj = rt_->createObject("Database");
        // The object is inactive while the component is added and given its assets, so that the
        // launch triggered by activation finds them.
        obj.setActive(false);
        db_ = &obj.addComponent<Database>();
        db_->setSaveData(assets);
        obj.setActive(true);  // first launch: every asset is reset and saved
        for (size_t i = 0; i < assets.size(); ++i) {
            // Reading has to wait until activation has written the files; a missing one makes
            // readAll throw.
            const fs::path path = db_->savePath(i);
            files_.push_back({path, readAll(path)});
        }
    }
    ~Store() {
        // The runtime goes first, so that it is gone before its data folder is deleted. The error
        // code form of remove_all reports failure without throwing out of the destructor.
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    Database& db() { return *db_; }
    struct File {
        fs::path path;
        std::string bytes;
    };
    const std::vector<File>& files() const { return files_; }
    const fs::path& dir() const { return dir_; }

private:
    static std::string readAll(const fs::path& p) {
        // Sizes the buffer from the file and then demands exactly that many bytes, so a short read
        // counts as a failure.
        std::string out(fs::file_size(p), '\0');
        std::FILE* f = std::fopen(p.c_str(), "rb");
        if (!f || std::fread(out.data(), 1, out.size(), f) != out.size())
            throw std::runtime_error("read failed");
        std::fclose(f);
        return out;
    }

    fs::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
    // Refers to the component created through rt_, and is not to be used once the runtime is gone.
    Database* db_ = nullptr;
    std::vector<File> files_;
};

Store& store() {
    // Built on the first call and shared by all the benchmarks, so the launch happens once, before
    // the first caller's timed loop.
    static Store s;
    return s;
}

void plainWrite(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A partial write counts as a failure and isn't retried. The cast is needed because write
    // returns a signed count, with -1 for an error.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("plain write failed");
    ::close(fd);
}

void flush(int fd) {
    if (::fsync(fd) != 0) throw std::runtime_error("fsync failed");
}

// The store writes only what changed: every asset changes a little before each save, so that each
// save writes all five files, as a save after a level's worth of play does.
void touchEveryAsset(Database& db) {
    // Keeps counting across calls and repetitions, so the values set here differ from those of the
    // previous save.
    static int n = 0;
    ++n;
    const auto& list = db.saveData();
    // The casts are to references, so an asset at the wrong index throws std::bad_cast instead of
    // being changed as the wrong type.
    dynamic_cast<BenchDataSO&>(*list[0]).firstLaunchTime = n;
    dynamic_cast<BenchHairData&>(*list[1]).savedAt = n;
    dynamic_cast<BenchBuildingData&>(*list[2]).buildings[0].blocks = n;
    dynamic_cast<BenchPieceData&>(*list[3]).pieces[0].price = n;
    dynamic_cast<BenchGearData&>(*list[4]).bladeLevel = n;
}

void BM_SaveGame(benchmark::State& state) {
    Database& db = store().db();
    const auto before = engine::FileSystem::flushCount();
    for (auto _ : state) {
        touchEveryAsset(db);
        db.saveGame();
    }
    state.counters["flushes"] = static_cast<double>(engine::FileSystem::flushCount() - before) /
                                static_cast<double>(state.iterations());
}

// Baseline: the same bytes, each file overwritten in place, nothing flushed (not durable, and a
// crash can tear a file).
void BM_PlainOverwrite(benchmark::State& state) {
    const auto& files = store().files();
    for (auto _ : state)
        for (const auto& f : files) plainWrite(f.path, f.bytes);
}

// Baseline: the usual durable way, one file at a time: a temporary file, flushed, renamed over
// the old one; the folder flushed once at the end (six flushes for five files). Each file is
// replaced whole, but a crash can leave some files new and others old.
void BM_NaiveDurable(benchmark::State& state) {
    const auto& files = store().files();
    const int folder = ::open(files.front().path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) throw std::runtime_error("cannot open the save folder");
    for (auto _ : state) {
        for (const auto& f : files) {
            fs::path tmp = f.path;
            tmp += ".tmp";
            const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, f.bytes.data(), f.bytes.size()) != static_cast<ssize_t>(f.bytes.size()))
                throw std::runtime_error("write failed");
            flush(fd);
            ::close(fd);
            if (::rename(tmp.c_str(), f.path.c_str()) != 0) throw std::runtime_error("rename failed");
        }
        flush(folder);
    }
    ::close(folder);
    state.counters["flushes"] = static_cast<double>(files.size() + 1);
}

// Part of saveGame's cost: the commit of the same bytes alone (journal, temporary files, renames),
// no asset encoded.
void BM_CommitOnly(benchmark::State& state) {
    const auto& files = store().files();
    const fs::path root = store().dir();
    std::vector<fs::path> targets;
    for (const auto& f : files) targets.push_back(fs::relative(f.path, root));
    for (auto _ : state) {
        engine::FileCommit commit(root);
        for (size_t i = 0; i < files.size(); ++i) commit.add(targets[i], files[i].bytes);
        commit.commit();
    }
}

// Part of saveGame's cost: the assets' text and the stream encoding, no file touched.
void BM_TextAndEncode(benchmark::State& state) {
    Database& db = store().db();
    for (auto _ : state)
        for (const auto& asset : db.saveData())
            benchmark::DoNotOptimize(Telvo::SaveFileFormat::encode(asset->toText()));
}

BENCHMARK(BM_PlainOverwrite)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_NaiveDurable)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_CommitOnly)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_TextAndEncode)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

class Summary : public bench::Collector {
public:
    void summary() override {
        if (median("BM_SaveGame") <= 0) return;
        size_t bytes = 0;
        for (const auto& f : store().files()) bytes += f.bytes.size();
        std::printf("five files, %zu bytes in all, in %s (microseconds per save, medians of the passes)\n",
                    bytes, store().dir().parent_path().c_str());
        std::printf("  saveGame:                                  %8.0f us, %.1f flushes per save\n",
                    median("BM_SaveGame"), counter("BM_SaveGame", "flushes"));
        std::printf("  temporary + flush + rename per file:       %8.0f us, %.1f flushes per save\n",
                    median("BM_NaiveDurable"), counter("BM_NaiveDurable", "flushes"));
        std::printf("  plain overwrite, no flush:                 %8.0f us, 0 flushes\n", median("BM_PlainOverwrite"));
        std::printf("  of saveGame, the text and stream encoding: %8.0f us\n", median("BM_TextAndEncode"));
        std::printf("  the commit of the same bytes alone:        %8.0f us\n", median("BM_CommitOnly"));
    }
};

}  // namespace save_bench

int main(int argc, char** argv) {
    engine::Log::setConsoleOutput(false);
    return bench::runWithRatios<save_bench::Summary>(
        argc, argv,
        {{"durable_save_5_assets_vs_naive_durable", "BM_SaveGame", "BM_NaiveDurable"},
         {"durable_save_5_assets_vs_plain_overwrite", "BM_SaveGame", "BM_PlainOverwrite"},
         {"durable_commit_5_files_vs_plain_overwrite", "BM_CommitOnly", "BM_PlainOverwrite"}});
}
