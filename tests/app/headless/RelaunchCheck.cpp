// Plays the game with relaunches, as a phone player does: the headless runner with the bot on one
// data folder, ended at frames drawn from a fixed seed — killed (SIGKILL), stopped (SIGTERM) or
// quit — and started again each time. After every launch the saves are read back and held to the
// rules of progress a player can trust:
//   - the level never goes back, and is the one the launch reached (a wrap after the last level
//     is the only way down);
//   - within a level, no price rises and no open piece closes;
//   - no tuft that left the saved list stands again in it;
//   - the coin ledger holds: the balance moved by what the launch's last commit had earned and
//     paid, and what it paid is what the saved prices and gear levels took.
// A broken rule names the launch, how it ended and at which frame, and the last commit's frame.
//
// Usage: relaunch_check --headless BIN --assets DIR --data DIR [--launches N] [--min-frames N]
//        [--max-frames N] [--seed N] [--every N]   (--every: quit after exactly N frames each time,
//        no kills, until the game has wrapped to level 1; reports the launches it took)

#include "framework/persistence/SaveFileFormat.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kLevels = 5;

struct Authored {
    std::map<int, int> price;                  // piece id -> authored price
    std::map<int, std::pair<int, int>> rows;  // gear type -> (base price, authored step)
    int startCoin = 0;
};

// The level scene's pieces and upgrade rows, as the scene file authors them.
Authored readScene(const fs::path& file) {
    std::ifstream in(file);
    const json doc = json::parse(in);
    Authored a;
    std::vector<const json*> todo;
    for (const json& o : doc.at("objects")) todo.push_back(&o);
    while (!todo.empty()) {
        const json& o = *todo.back();
        todo.pop_back();
        const json components = o.value("components", json::array());
        for (const json& c : components) {
            const json fields = c.value("fields", json::object());
            const std::string type = c.value("type", "");
            if (type == "BodyPartInfo") a.price[fields.value("id", 0)] = fields.value("cost", 0);
            if (type == "CoinUpdate") a.startCoin = fields.value("coin", 0);
            if (type == "UpgradeBuildingController")
                for (const json& row : fields.value("upgradeUI", json::array()))
                    a.rows[row.value("upgradeType", 0)] = {row.value("upgradeCost", 1), row.value("costIncreaseValues", 0)};
        }
        if (o.contains("children"))
            for (const json& ch : o["children"]) todo.push_back(&ch);
    }
    return a;
}

struct State {
    int level = 1;
    int balance = 0;
    int levelReset = 1;  // "Level_Reset": 1 while the level's pieces have not taken their prices
    std::map<int, int> price;  // Body_Part_Cost<id>
    std::map<int, int> step;   // UPGRADE_INCREASE_VALUE_<row>
    std::set<int> parts;
    std::set<int> hairs;
    std::map<int, int> gear;  // gear type -> upgradeLevel
    bool hairsSaved = false;
};

json readSave(const fs::path& file) {
    if (!fs::exists(file)) return json::object();
    return json::parse(Telvo::SaveFileFormat::readFile(file));
}

State readState(const fs::path& data, const State& before) {
    State s;
    s.level = before.level;
    if (fs::exists(data / "prefs.json")) {
        std::ifstream in(data / "prefs.json");
        const json prefs = json::parse(in);
        const json ints = prefs.value("int", json::object());
        for (const auto& [key, v] : ints.items()) {
            if (key == "COIN_DATA") s.balance = v.get<int>();
            if (key == "Level_Reset") s.levelReset = v.get<int>();
            if (key.rfind("Body_Part_Cost", 0) == 0) s.price[std::stoi(key.substr(14))] = v.get<int>();
            if (key.rfind("UPGRADE_INCREASE_VALUE_", 0) == 0) s.step[std::stoi(key.substr(23))] = v.get<int>();
        }
    }
    const fs::path saves = data / "savedata";
    const json main = readSave(saves / "DataSO_0.sdata");
    if (main.contains("level")) s.level = main["level"].get<int>();
    const json hair = readSave(saves / "HairData_1.sdata");
    if (hair.contains("currentHairs"))
        for (const json& id : hair["currentHairs"]) s.hairs.insert(id.get<int>());
    s.hairsSaved = !hair.value("hairsLoadFirstTime", true);
    const json pieces = readSave(saves / "PieceData_2.sdata");
    if (pieces.contains("parts"))
        for (const json& id : pieces["parts"]) s.parts.insert(id.get<int>());
    for (int i = 4; i <= 6; ++i) {
        const json g = readSave(saves / ("GearData_" + std::to_string(i) + ".sdata"));
        if (g.contains("gears")) s.gear[g["gears"].value("type", 0)] = g["gears"].value("upgradeLevel", 0);
    }
    return s;
}

struct Launch {
    int index = 0;
    std::string how;  // "killed", "stopped", "quit"
    long long frame = 0;
    long long lastCommitFrame = -1;
    long long earned = 0, paid = 0;  // as of the last commit
    std::vector<int> levelsReached;  // level changes logged, in order
    int cleared = 0;
    bool wrapped = false;
    int exitStatus = 0;
};

Launch run(const std::string& headless, const fs::path& assets, const fs::path& data, int index, const std::string& how,
           long long frame, const fs::path& logFile) {
    Launch l;
    l.index = index;
    l.how = how;
    l.frame = frame;
    std::vector<std::string> args{headless, "--assets", assets.string(), "--data-dir", data.string(), "--autoplay",
                                  "--ledger", "--seed", std::to_string(index)};
    const std::string beyond = std::to_string(frame + 600);
    if (how == "killed") args.insert(args.end(), {"--frames", beyond, "--kill-at", std::to_string(frame)});
    if (how == "stopped") args.insert(args.end(), {"--frames", beyond, "--term-at", std::to_string(frame)});
    if (how == "quit") args.insert(args.end(), {"--frames", std::to_string(frame)});
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* out = std::fopen(logFile.c_str(), "w");
        if (!out) _exit(127);
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    l.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);

    std::ifstream in(logFile);
    std::string line;
    while (std::getline(in, line)) {
        long long frame = 0, earned = 0, paid = 0;
        if (const auto at = line.find("[Ledger] frame "); at != std::string::npos &&
            std::sscanf(line.c_str() + at, "[Ledger] frame %lld commit: earned %lld paid %lld", &frame, &earned, &paid) == 3) {
            l.lastCommitFrame = frame;
            l.earned = earned;
            l.paid = paid;
        }
        int to = 0;
        if (const auto at = line.find("[LevelManager::LoadNextLevel] Level "); at != std::string::npos &&
            std::sscanf(line.c_str() + at, "[LevelManager::LoadNextLevel] Level %d", &to) == 1) {
            l.levelsReached.push_back(to);
            if (line.find("from the start") != std::string::npos) l.wrapped = true;
        }
        if (line.find("[Autoplay] level") != std::string::npos && line.find("cleared:") != std::string::npos)
            ++l.cleared;
    }
    return l;
}

// Coins the gear levels from `from` up to `to` cost at a building with these rows.
long long upgradeCost(const State& before, const State& after, const Authored& scene) {
    long long sum = 0;
    for (const auto& [type, level] : after.gear) {
        const auto row = scene.rows.find(type);
        const auto was = before.gear.find(type);
        if (row == scene.rows.end()) continue;
        const auto stepIt = after.step.find(type);
        const long long step = stepIt != after.step.end() ? stepIt->second : row->second.second;
        for (int l = was == before.gear.end() ? 0 : was->second; l < level; ++l) sum += row->second.first + step * l;
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    std::string headless;
    fs::path assets, data;
    // The suite's short form (a shorter one in an ASan build, whose frames cost far more).
#ifdef __SANITIZE_ADDRESS__
    int launches = 6;
    long long minFrames = 300, maxFrames = 3000;
#else
    int launches = 16;
    long long minFrames = 600, maxFrames = 12000;
#endif
    unsigned seed = 25;
    long long every = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--headless") headless = v;
        else if (k == "--assets") assets = v;
        else if (k == "--data") data = v;
        else if (k == "--launches") launches = std::stoi(v);
        else if (k == "--min-frames") minFrames = std::stoll(v);
        else if (k == "--max-frames") maxFrames = std::stoll(v);
        else if (k == "--seed") seed = static_cast<unsigned>(std::stoul(v));
        else if (k == "--every") every = std::stoll(v);
        else {
            std::fprintf(stderr, "relaunch_check: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (headless.empty() || assets.empty() || data.empty()) {
        std::fprintf(stderr, "relaunch_check: --headless, --assets and --data are needed\n");
        return 2;
    }
    std::vector<Authored> scenes;
    for (int l = 1; l <= kLevels; ++l) scenes.push_back(readScene(assets / "scenes" / ("Level" + std::to_string(l) + ".json")));

    fs::remove_all(data);
    fs::create_directories(data);
    const fs::path logs = data.string() + "-logs";
    fs::remove_all(logs);
    fs::create_directories(logs);

    std::mt19937 rng(seed);
    std::uniform_int_distribution<long long> frameOf(minFrames, maxFrames);
    std::uniform_int_distribution<int> endOf(0, 3);
    State prev;
    prev.balance = scenes[0].startCoin;
    std::set<int> removed;  // tufts that left the saved list during this level
    int failures = 0, kills = 0, stops = 0, quits = 0, levelsCleared = 0, wraps = 0;
    long long framesRun = 0, earnedAll = 0, paidAll = 0;
    auto fail = [&](const Launch& l, const std::string& rule) {
        ++failures;
        std::printf("FAIL launch %d (%s at frame %lld, last commit at frame %lld): %s\n", l.index, l.how.c_str(), l.frame,
                    l.lastCommitFrame, rule.c_str());
    };
    int progressBefore = prev.level;
    for (int k = 1; k <= (every > 0 ? 100 : launches); ++k) {
        const int e = endOf(rng);
        const std::string how = every > 0 ? "quit" : (e < 2 ? "killed" : (e == 2 ? "stopped" : "quit"));
        const long long frame = every > 0 ? every : frameOf(rng);
        const Launch l = run(headless, assets, data, k, how, frame, logs / ("launch-" + std::to_string(k) + ".log"));
        framesRun += frame;
        (how == "killed" ? kills : how == "stopped" ? stops : quits)++;
        levelsCleared += l.cleared;
        const int wantStatus = how == "killed" ? -9 : 0;
        if (l.exitStatus != wantStatus) {
            fail(l, "the run ended with status " + std::to_string(l.exitStatus) + ", not " + std::to_string(wantStatus) +
                        " (log: " + (logs / ("launch-" + std::to_string(k) + ".log")).string() + ")");
            break;
        }
        State now = readState(data, prev);
        const int expectedLevel = l.levelsReached.empty() ? prev.level : l.levelsReached.back();
        if (now.level != expectedLevel)
            fail(l, "the saved level is " + std::to_string(now.level) + ", the launch reached " + std::to_string(expectedLevel));
        if (l.wrapped) ++wraps;
        const int progress = wraps * kLevels + now.level;
        if (progress < progressBefore) fail(l, "the level went back to " + std::to_string(now.level));
        progressBefore = progress;

        const bool sameLevel = l.levelsReached.empty();
        if (!sameLevel) removed.clear();
        const Authored& scene = scenes[static_cast<size_t>(now.level - 1)];
        // The price each piece had when this launch began: the saved one once the level's pieces
        // have taken their prices, else the authored one.
        auto priceBefore = [&](int id) {
            if (prev.levelReset == 0)
                if (auto was = prev.price.find(id); was != prev.price.end()) return was->second;
            auto authored = scene.price.find(id);
            return authored == scene.price.end() ? 0 : authored->second;
        };
        if (sameLevel) {
            for (const auto& [id, p] : now.price)
                if (scene.price.count(id) && p > priceBefore(id))
                    fail(l, "the price of piece " + std::to_string(id) + " rose from " + std::to_string(priceBefore(id)) +
                                " to " + std::to_string(p));
            for (int id : prev.parts)
                if (!now.parts.count(id)) fail(l, "piece " + std::to_string(id) + " closed again");
            if (prev.hairsSaved)
                for (int id : prev.hairs)
                    if (!now.hairs.count(id)) removed.insert(id);
        }
        for (int id : now.hairs)
            if (removed.count(id)) fail(l, "tuft " + std::to_string(id) + " stands again after it was sold");

        // The ledger: what the last commit had earned and paid moved the saved balance.
        const long long moved = static_cast<long long>(now.balance) - prev.balance;
        if (l.earned - l.paid != moved)
            fail(l, "ledger: earned " + std::to_string(l.earned) + " - paid " + std::to_string(l.paid) +
                        " but the saved balance moved by " + std::to_string(moved));
        if (sameLevel) {
            long long intoPieces = 0;
            for (const auto& [id, p] : now.price)
                if (scene.price.count(id)) intoPieces += priceBefore(id) - p;
            const long long intoGear = upgradeCost(prev, now, scene);
            if (intoPieces + intoGear != l.paid)
                fail(l, "ledger: paid " + std::to_string(l.paid) + " but the saves took " + std::to_string(intoPieces) +
                            " into pieces and " + std::to_string(intoGear) + " into upgrades");
        }
        earnedAll += l.earned;
        paidAll += l.paid;
        std::printf("launch %3d: %-7s at frame %5lld, level %d, balance %d, earned %lld, paid %lld%s\n", k, how.c_str(),
                    frame, now.level, now.balance, l.earned, l.paid, l.cleared ? " (cleared a level)" : "");
        prev = now;
        if (every > 0 && wraps > 0) break;
    }
    std::printf("RELAUNCH launches %d (killed %d, stopped %d, quit %d), frames %lld, levels cleared %d, wraps %d; "
                "ledger: start %d + earned %lld = paid %lld + balance %d; %d rule breaks\n",
                kills + stops + quits, kills, stops, quits, framesRun, levelsCleared, wraps, scenes[0].startCoin, earnedAll,
                paidAll, prev.balance, failures);
    if (every > 0 && wraps == 0) {
        std::printf("FAIL: relaunched every %lld frames, the game had not wrapped to level 1 after 100 launches\n", every);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
