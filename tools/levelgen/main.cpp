// levelgen: turns the level descriptions (assets/levels/*.json) into their scenes, meshes and
// materials, and writes the build list. With --check it writes nothing and fails when a file on
// disk differs from what the descriptions give, or when the content, read as the game reads it,
// fails to load or draws a content warning.

#include "tools/levelgen/LevelDescription.h"
#include "tools/levelgen/LevelProps.h"
#include "tools/levelgen/LevelScene.h"

#include "engine/assets/ContentCheck.h"
#include "engine/core/Runtime.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives an empty string both for a file that cannot be opened and for an empty one. main relies on
// this: a missing build.json means no extra scenes, and under --check a missing output compares
// unequal to its generated text. Binary mode keeps that comparison byte for byte.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Exit codes: 0 for success, 1 when --check finds a difference or a content problem, 2 for bad
// arguments, unusable input or a failed write. All text is generated in memory before the first
// write, so a bad description leaves the disk as it was.
int main(int argc, char** argv) {
    CLI::App app{"Makes the level scenes from the level descriptions."};
    std::string assets = "assets";
    bool check = false;
    app.add_option("--assets", assets, "the assets folder (descriptions in levels/, output beside them)");
    app.add_flag("--check", check, "write nothing; exit 1 when a generated file on disk is missing or differs");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, where exit() prints the text and gives 0. Its other codes
        // are folded into 2, so 1 keeps its meaning for --check.
        return app.exit(e) == 0 ? 0 : 2;
    }
    const fs::path root(assets);
    std::vector<levelgen::LevelDescription> levels;
    try {
        std::vector<fs::path> files;
        if (!fs::is_directory(root / "levels")) throw std::runtime_error((root / "levels").string() + ": no such folder");
        for (const auto& e : fs::directory_iterator(root / "levels"))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory order is unspecified; sorting makes a clash of numbers name the same two files
        // on every run.
        std::sort(files.begin(), files.end());
        std::map<int, std::string> byNumber;
        for (const fs::path& f : files) {
            levels.push_back(levelgen::parseFile(f.string()));
            const int n = levels.back().number;
            if (auto it = byNumber.find(n); it != byNumber.end())
                throw std::runtime_error(fmt::format("{0}: level: {1} is also the level of {2}", f.string(), n, it->second));
            byNumber[n] = f.string();
        }
        if (levels.empty()) throw std::runtime_error((root / "levels").string() + ": holds no level description");
        std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
        // With duplicates already refused, the sorted numbers must equal index + 1. For 1, 2, 4
        // the entry at index 2 holds 4 instead of 3, so 4 is reported; a first number of 0 fails
        // at index 0.
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].number != static_cast<int>(i) + 1)
                throw std::runtime_error(fmt::format("{0}: level: {1} leaves a gap; the levels must be 1 to {2}",
                                                     levels[i].file, levels[i].number, levels.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }

    std::vector<levelgen::GeneratedFile> out = levelgen::generateProps();
    for (const auto& d : levels) {
        auto files = levelgen::generateLevel(d);
        out.insert(out.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    }
    // The scenes outside the build order are kept from the build list on disk.
    std::vector<std::string> extra;
    // This has to come before the write loop, as the list is carried over from disk into the new
    // text. Malformed JSON stops the run here, before anything could overwrite the file.
    try {
        const std::string current = readAll(root / "build.json");
        if (!current.empty()) {
            const auto doc = nlohmann::json::parse(current);
            if (doc.contains("extra")) extra = doc.at("extra").get<std::vector<std::string>>();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: \"extra\" must be a list of scene paths (%s)\n", (root / "build.json").string().c_str(),
                     e.what());
        return 2;
    }
    out.push_back(levelgen::generateBuildList(levels, extra));

    int differing = 0;
    for (const auto& f : out) {
        const fs::path p = root / f.path;
        if (check) {
            // Carries on after a difference, so one run names each stale file.
            if (readAll(p) != f.text) {
                std::fprintf(stderr, "%s: differs from what levelgen makes of the descriptions\n", p.string().c_str());
                ++differing;
            }
            continue;
        }
        fs::create_directories(p.parent_path());
        // Binary mode stops newline translation, which would make a later --check see different
        // bytes.
        std::ofstream o(p, std::ios::binary | std::ios::trunc);
        o << f.text;
        if (!o) {
            std::fprintf(stderr, "%s: cannot be written\n", p.string().c_str());
            return 2;
        }
    }
    // Returns before the content check, which therefore only runs on files that match the
    // descriptions.
    if (check && differing) {
        std::fprintf(stderr, "%d generated file(s) are out of date: run the levelgen target\n", differing);
        return 1;
    }
    // The content as the game reads it: a field no component has, a reference to the wrong kind
    // of object, loads but is a mistake all the same.
    if (check) {
        engine::RuntimeOptions ro;
        ro.assetsDir = root;
        engine::Runtime rt(ro);
        const std::vector<std::string> problems = engine::checkContent();
        for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        if (!problems.empty()) {
            std::fprintf(stderr, "%zu problem(s) in the content of %s\n", problems.size(), root.string().c_str());
            return 1;
        }
    }
    // The file count takes in the props and the build list as well as the levels' own files.
    std::printf("levelgen: %zu levels, %zu files %s\n", levels.size(), out.size(), check ? "checked" : "written");
    return 0;
}
