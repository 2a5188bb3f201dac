// Save data: a store (a BaseDatabase) keeps one file per data asset of its save list under
// "<persistent data folder>/savedata/". On the first launch there is nothing to load, so every
// asset is reset and saved; later launches load the files back into the assets.
//
//   save_data [data folder]    (default: a temporary folder under /tmp, removed at the end)

#include "engine/assets/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/BaseDataSO.h"
#include "framework/persistence/BaseDatabase.h"
#include "framework/persistence/SaveFileFormat.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The main asset: level, data version and the player's switches come from BaseDataSO.
class GameData : public Telvo::BaseDataSO {
public:
    std::string playerName;
    void reset() override {
        BaseDataSO::reset();
        playerName = "Guest";
    }
    static void reflect(engine::TypeBuilder<GameData>& t) { t.field("playerName", &GameData::playerName); }
};
// Registered fields are what the store writes and reads.
ENGINE_TYPE(GameData, Telvo::BaseDataSO)

class WalletData : public Telvo::BaseScriptableObject {
public:
    int coins = 0;
    std::vector<std::string> skins;
    void reset() override {  // the first-launch state
        coins = 100;
        skins = {"classic"};
    }
    static void reflect(engine::TypeBuilder<WalletData>& t) {
        t.field("coins", &WalletData::coins).field("skins", &WalletData::skins);
    }
};
ENGINE_TYPE(WalletData, Telvo::BaseScriptableObject)

// The game's store: tells the base where the data version lives.
class SaveStore : public Telvo::BaseDatabase {
public:
    GameData& getDatabaseSO() override { return dynamic_cast<GameData&>(*saveData().front()); }
    std::int32_t getDBVersion() override { return getDatabaseSO().version; }
    void setDBVersion(std::int32_t version) override { getDatabaseSO().version = version; }
    // The version in the saved main file; 0 (a first launch) when there is none or it is unreadable.
    std::int32_t getPreviousVersionNumber() override {
        GameData saved;
        try {
            saved.applyText(Telvo::SaveFileFormat::readFile(savePath(0)));
        } catch (const std::exception&) {
        }
        return saved.version;
    }
};
ENGINE_TYPE(SaveStore, Telvo::BaseDatabase)

void print(const char* when, const GameData& game, const WalletData& wallet) {
    std::string skins;
    for (const std::string& s : wallet.skins) skins += (skins.empty() ? "" : ", ") + s;
    std::printf("  %s: %s, level %d, %d coins, skins [%s]\n", when, game.playerName.c_str(), game.level,
                wallet.coins, skins.c_str());
}

// One launch of the game: a fresh runtime on `dataDir`, its assets as authored, then the store.
// Returns the coins it found at launch.
int launch(const fs::path& dataDir, int number) {
    engine::RuntimeOptions options;
    options.dataDir = dataDir;  // Application::persistentDataPath()
    engine::Runtime rt(options);
    rt.createScene("Bootstrap");
    // engine::Log::setConsoleOutput(true) would show the store's own messages as well.
    const bool firstLaunch = !fs::exists(Telvo::BaseDatabase::saveFolder());
    std::printf("launch %d%s\n", number,
                firstLaunch ? ": nothing saved yet, every asset is reset and saved" : "");

    // Normally authored under assets/data/ and loaded with Resources::load; made in code here.
    GameData& game = engine::Resources::create<GameData>("data/GameData");
    WalletData& wallet = engine::Resources::create<WalletData>("data/WalletData");

    // The store loads in its creation step: give it its save list while its object is inactive.
    // The order of the list names the files (GameData_0.sdata, ...): never change it.
    engine::SceneObject& storeObject = engine::createObject("SaveStore");
    storeObject.setActive(false);
    SaveStore& store = storeObject.addComponent<SaveStore>();
    store.setSaveData({&game, &wallet});
    storeObject.setActive(true);  // loads every file; with none, resets every asset and saves
    rt.step(10);                  // the game runs

    print("loaded", game, wallet);
    const int coinsAtLaunch = wallet.coins;
    if (number == 1) {
        game.playerName = "Robin";
        game.level = 3;
        wallet.coins += 250;
        wallet.skins.push_back("golden");
        store.saveGame();  // every asset's file is replaced atomically
        print("saved ", game, wallet);
        std::vector<std::string> files;
        for (const auto& file : fs::directory_iterator(Telvo::BaseDatabase::saveFolder()))
            files.push_back(file.path().filename().string());
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) std::printf("    %s\n", f.c_str());
    }
    return coinsAtLaunch;
}

int main(int argc, char** argv) {
    const bool ownFolder = argc < 2;
    const fs::path dataDir =
        ownFolder ? fs::temp_directory_path() / ("trimlands-save-example-" + std::to_string(::getpid()))
                  : fs::path(argv[1]);
    std::printf("data folder: %s\n", dataDir.c_str());
    fs::create_directories(dataDir);

    launch(dataDir, 1);                    // plays a little and saves
    const int coins = launch(dataDir, 2);  // the same folder: everything comes back

    if (ownFolder) fs::remove_all(dataDir);
    std::printf("save_data: done, the second launch found %d coins\n", coins);
    return 0;
}
