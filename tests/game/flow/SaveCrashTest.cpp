// A child process saves in a loop, with content that changes size and value at every save, and is
// killed with SIGKILL at random moments. After every kill the next start-up must find every asset
// and the preference store from one and the same complete save, no torn or missing file, and no
// temporary file left behind.
//
// 200 kills run with the suite; TRIMLANDS_CRASH_KILLS=2000 runs a longer round by hand, and
// TRIMLANDS_CRASH_ON_DISK=1 saves to the disk instead of a folder in memory (slower, as it flushes):
//   TRIMLANDS_CRASH_KILLS=2000 build/default/tests/game_flow_tests --gtest_filter='SaveCrash*'

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileCommit.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/flow/DataSO.h"
#include "game/flow/Database.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace save_crash_test {

namespace fs = std::filesystem;

// A game-like asset: the save it comes from, and a payload whose length changes with it.
struct CrashData : Telvo::BaseScriptableObject {
    std::int64_t generation = 0;
    std::string payload;
    void reset() override {
        generation = 0;
        payload.clear();
    }
    static void reflect(engine::TypeBuilder<CrashData>& t) {
        t.field("generation", &CrashData::generation).field("payload", &CrashData::payload);
    }
};
ENGINE_TYPE(CrashData, Telvo::BaseScriptableObject)

constexpr int kAssets = 5;  // besides the DataSO: coins, pieces, gear, buildings, tufts

// One launch of the game's store on `dataDir`: recovery, version check and load.
struct Launch {
    explicit Launch(const fs::path& dataDir) {
        engine::RuntimeOptions o;
        o.dataDir = dataDir;
        rt = std::make_unique<engine::Runtime>(o);
        rt->createScene("Bootstrap");
        main = &engine::Resources::create<DataSO>("data/DataSO");
        std::vector<engine::Ref<Telvo::BaseScriptableObject>> list{main};
        for (int i = 0; i < kAssets; ++i) {
            assets.push_back(&engine::Resources::create<CrashData>("data/Crash" + std::to_string(i)));
            list.emplace_back(assets.back());
        }
        auto& obj = engine::createObject("Database");
        obj.setActive(false);
        db = &obj.addComponent<Database>();
        db->setSaveData(list);
        obj.setActive(true);
    }
    // Every asset as the generation of its save, and the generation of the preferences; -1 for a
    // payload that does not belong to its generation.
    std::vector<std::int64_t> generations() const {
        std::vector<std::int64_t> out{main->firstLaunchTime};
        for (CrashData* a : assets)
            out.push_back(a->payload == payloadOf(a->generation) ? a->generation : -1);
        out.push_back(engine::Prefs::getInt("COIN_DATA", 0));
        return out;
    }
    void saveGeneration(std::int64_t g) {
        main->firstLaunchTime = g;
        for (CrashData* a : assets) {
            a->generation = g;
            a->payload = payloadOf(g);
        }
        engine::Prefs::setInt("COIN_DATA", static_cast<int>(g));
        db->saveGame();
    }
    static std::string payloadOf(std::int64_t g) {
        return g == 0 ? std::string()
                      : std::string(static_cast<size_t>(g * 37 % 1500), static_cast<char>('a' + g % 26));
    }

    engine::LogCapture quiet;  // the store's messages would fill the test output
    std::unique_ptr<engine::Runtime> rt;
    DataSO* main = nullptr;
    std::vector<CrashData*> assets;
    Database* db = nullptr;
};

// Reports on `progress` once it has started up and after every save.
[[noreturn]] void childSavesForever(const fs::path& dataDir, int progress) {
    Launch launch(dataDir);
    std::int64_t g = launch.main->firstLaunchTime;
    const char byte = 1;
    if (::write(progress, &byte, 1) != 1) std::_Exit(3);
    for (;;) {
        launch.saveGeneration(++g);
        if (::write(progress, &byte, 1) != 1) std::_Exit(3);
    }
}

// What a folder holds that a finished start-up must have removed.
int leftovers(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".tmp" || name.rfind(engine::FileCommit::kJournalName, 0) == 0) ++n;
    }
    return n;
}

int temporaries(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) n += e.path().extension() == ".tmp" ? 1 : 0;
    return n;
}

// Files the store keeps aside when it finds a damaged one.
int keptAside(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos || name.find(".invalid-") != std::string::npos) ++n;
    }
    return n;
}

// A folder in memory when the machine has one: a kill keeps what the process wrote either way
// (only a power cut loses unflushed data), and flushes there cost nothing, so the kills are many.
struct CrashFolder {
    CrashFolder() {
        std::error_code ec;
        const char* onDisk = std::getenv("TRIMLANDS_CRASH_ON_DISK");
        if (!(onDisk && *onDisk == '1') && fs::is_directory("/dev/shm", ec)) {
            char name[] = "/dev/shm/trimlands-crash-XXXXXX";
            if (const char* made = ::mkdtemp(name)) dir = made;
        }
        if (dir.empty()) {
            fallback = std::make_unique<testing_support::TempDir>();
            dir = fallback->path();
        }
    }
    ~CrashFolder() {
        std::error_code ec;
        if (!fallback) fs::remove_all(dir, ec);
    }
    const fs::path& path() const { return dir; }
    fs::path dir;
    std::unique_ptr<testing_support::TempDir> fallback;
};

TEST(SaveCrashTest, EveryKillLeavesEveryFileFromOneCompleteSave) {
    int kills = 200;
    if (const char* env = std::getenv("TRIMLANDS_CRASH_KILLS")) kills = std::max(1, std::atoi(env));
    CrashFolder data;
    const fs::path savedata = data.path() / "savedata";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> percent(0, 99);
    // How long one save takes on this machine now, so that the kills spread over all of its steps
    // however fast the disk flushes.
    double saveMicros = 3000;
    using Clock = std::chrono::steady_clock;

    int mixed = 0, torn = 0, lost = 0, stray = 0, regressed = 0;
    // Where the kills landed, from what they left behind.
    int duringRenames = 0, duringTemporaries = 0;
    std::int64_t lastGeneration = 0;
    for (int kill = 0; kill < kills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            childSavesForever(data.path(), pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Mostly while it saves (sometimes after a save or two has completed); one kill in ten
        // lands anywhere, start-up and recovery included.
        const int roll = percent(random);
        if (roll >= 10) {
            char byte = 0;
            ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1) << "the child ended before it began to save";
            for (int done = 0; done < (roll >= 80 ? 2 : roll >= 55 ? 1 : 0); ++done) {
                const auto before = Clock::now();
                ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
                const double took = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
                saveMicros = 0.8 * saveMicros + 0.2 * took;
            }
        }
        ::usleep(
            static_cast<useconds_t>(std::uniform_real_distribution<double>(0, saveMicros * 1.2)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own, status " << status;

        // A journal stays after a finished save; temporary files are what a save in flight leaves.
        const auto journals = engine::FileCommit::journalsIn(data.path());
        const bool inFlight = temporaries(savedata) + temporaries(data.path()) > 0 ||
                              (!journals.empty() && !journals.back().durable);
        if (inFlight && !journals.empty() && journals.back().durable)
            ++duringRenames;
        else if (inFlight)
            ++duringTemporaries;
        // The next start-up.
        Launch next(data.path());
        const auto g = next.generations();
        bool same = true;
        for (auto v : g) same = same && v == g.front();
        if (!same) ++mixed;
        if (keptAside(savedata) + keptAside(data.path()) > 0) ++torn;
        int present = 0;
        for (size_t i = 0; i < next.db->saveData().size(); ++i)
            present += fs::exists(next.db->savePath(i)) ? 1 : 0;
        // Before the first save has completed there may be no file at all; after it, all of them.
        if (present != 0 && present != kAssets + 1) ++lost;
        if (present == 0 && lastGeneration > 0) ++lost;
        if (leftovers(savedata) + leftovers(data.path()) > 0) ++stray;
        if (g.front() < lastGeneration) ++regressed;
        if (!same || g.front() < lastGeneration) {
            std::string all;
            for (auto v : g) all += std::to_string(v) + " ";
            ADD_FAILURE() << "kill " << kill << ": generations " << all << "after " << lastGeneration;
        }
        lastGeneration = std::max(lastGeneration, g.front());
    }
    std::printf(
        "[SaveCrashTest] %d kills (%d while temporary files were written, %d after the journal, the rest "
        "between saves or at start-up), %lld saves completed: %d mixed, %d torn, %d lost, %d stray "
        "temporary files after start-up, %d went back to an older save\n",
        kills, duringTemporaries, duringRenames, static_cast<long long>(lastGeneration), mixed, torn, lost,
        stray, regressed);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(regressed, 0);
    EXPECT_GT(lastGeneration, 0) << "no save ever completed: the kills came too early to test anything";
}

}  // namespace save_crash_test
