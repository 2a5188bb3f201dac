// The window player as a person meets it: a level's first frames, Escape's pause panel, a save
// that could not be read, a window asked larger than the screen, and scripted runs that repeat
// exactly.

#include "framework/persistence/SaveFileFormat.h"
#include "tests/app/desktop/PlayerRun.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace player_run;
using testing_support::TempDir;

namespace {

// Level 1 (build index 0) in a 540 x 960 window on a data folder of the test's own.
std::string levelArgs(const TempDir& dir, const std::string& extra) {
    return fmt::format("--assets '{0}' --data-dir '{1}' --seed 1 {2}", kAssets, (dir.path() / "data").string(), extra);
}

// The pause panel's and the notice's cream panel, along its left side in the middle of the window.
bool panelShown(const Png& png) {
    return png.count(55, 400, 110, 560, [](Png::Pixel p) { return near(p, {247, 242, 230}, 16); }) > 8000;
}

// Runs a shell command line and gathers what it printed; the exit status, -1 if it could not start.
int consoleOf(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) output.append(buf.data(), n);
    return pclose(pipe);
}

long long framesRun(const std::string& output) {
    const size_t at = output.find("[Desktop] ran ");
    return at == std::string::npos ? -1 : std::stoll(output.substr(at + 14));
}

// The shares of a picture's pixels that are water (blue) and the giant's skin (red well over blue).
struct Shares {
    double water = 0, skin = 0;
};
Shares sharesOf(const Png& png) {
    const double all = static_cast<double>(png.width) * png.height;
    Shares s;
    s.water = png.count(0, 0, png.width, png.height, [](Png::Pixel p) { return p.b > p.r + 40 && p.b > p.g; }) / all;
    s.skin = png.count(0, 0, png.width, png.height, [](Png::Pixel p) { return p.r > p.b + 30 && p.r >= p.g; }) / all;
    return s;
}

// The level opens on its overview from its first frame: never a close-up that one colour fills,
// never an empty frame while the saved level's scene replaces the first one.
TEST(PlayerWindow, ALevelsFirstFramesShowTheGiantInItsWater) {
    const std::filesystem::path kept = std::filesystem::path(TRIMLANDS_ARTEFACTS) / "first-frames";
    constexpr int kFrames = 10;
    for (const int level : {1, 3}) {
        SCOPED_TRACE(fmt::format("level {0}", level));
        TempDir dir;
        if (level > 1)  // a save at that level: the build list's first scene hands over to it
            dir.write("data/savedata/DataSO_0.sdata",
                      Telvo::SaveFileFormat::encode(fmt::format(R"({{"level":{0},"version":0}})", level)));
        const std::filesystem::path shots = kept / fmt::format("level-{0}", level);
        std::filesystem::create_directories(shots);
        std::string args = fmt::format("--frames {0}", kFrames);
        for (int f = 0; f < kFrames; ++f)
            args += fmt::format(" --screenshot-at {0}:'{1}'", f, (shots / fmt::format("{0}.png", f)).string());
        const PlayerRun run = runPlayer(levelArgs(dir, args));
        ASSERT_EQ(run.status, 0) << run.output;
        if (level > 1) {
            EXPECT_NE(run.output.find("switching to the saved level's scene"), std::string::npos) << run.output;
        }
        // The start view holds still for its first second: below the coin counter (which settles in
        // its first frames) every frame is the last one shot, give or take the water's waves; not the
        // first scene's giant, nor the start pieces still closed.
        constexpr int kBelowCounter = 100;
        const Png last = loadPng(shots / fmt::format("{0}.png", kFrames - 1));
        for (int f = 0; f < kFrames; ++f) {
            const Png png = loadPng(shots / fmt::format("{0}.png", f));
            ASSERT_EQ(png.width, 540) << "frame " << f;
            const Shares s = sharesOf(png);
            EXPECT_GT(s.water, 0.2) << "frame " << f << ": too little water (skin " << s.skin << ")";
            EXPECT_GT(s.skin, 0.2) << "frame " << f << ": too little of the giant (water " << s.water << ")";
            ASSERT_EQ(png.height, last.height);
            int changed = 0;
            for (int y = kBelowCounter; y < png.height; ++y)
                for (int x = 0; x < png.width; ++x) changed += near(png.at(x, y), last.at(x, y), 24) ? 0 : 1;
            EXPECT_LT(changed, png.width * png.height / 200) << "frame " << f << " differs from frame " << kFrames - 1;
        }
    }
}

TEST(PlayerWindow, EscapeOpensThePausePanelWhoseQuitEndsTheRunThroughTheQuitPath) {
    TempDir dir;
    // Escape at frame 100; "Save and quit" (the third button, 640 from the top) clicked at frame 120.
    const auto script = dir.write("pause.txt", "100 key escape\n120 move 270 640\n120 press left 270 640\n"
                                               "122 release left 270 640\n");
    const auto shot = dir.path() / "paused.png";
    const PlayerRun run = runPlayer(levelArgs(
        dir, fmt::format("--frames 400 --draw-every 10 --input-script '{0}' --screenshot-at 110:'{1}'",
                         script.string(), shot.string())));
    ASSERT_EQ(run.status, 0) << run.output;
    const Png png = loadPng(shot);
    ASSERT_EQ(png.width, 540) << run.output;
    EXPECT_TRUE(panelShown(png));
    const long long ran = framesRun(run.output);
    EXPECT_GT(ran, 120) << run.output;
    EXPECT_LT(ran, 130) << run.output;  // quit, not the 400 frames asked for
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "savedata" / "DataSO_0.sdata"));

    // Escape twice: the panel closes again and the game goes on.
    const auto twice = dir.write("twice.txt", "100 key escape\n104 key escape\n");
    const auto after = dir.path() / "after.png";
    const PlayerRun resumed = runPlayer(levelArgs(
        dir, fmt::format("--frames 110 --draw-every 10 --input-script '{0}' --screenshot-at 108:'{1}'",
                         twice.string(), after.string())));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_FALSE(panelShown(loadPng(after)));
    EXPECT_EQ(framesRun(resumed.output), 110);
}

TEST(PlayerWindow, ASaveThatCannotBeReadIsToldOnScreenOnceWithWhereTheOldFileIsKept) {
    TempDir dir;
    ASSERT_EQ(runPlayer(levelArgs(dir, "--frames 5 --fps 60")).status, 0);
    const auto save = dir.path() / "data" / "savedata" / "DataSO_0.sdata";
    ASSERT_TRUE(std::filesystem::exists(save));
    std::ofstream(save, std::ios::binary | std::ios::trunc) << "\x01\x02 not a save";
    const auto shot = dir.path() / "told.png";
    // Without --verbose: what a player sees on the console.
    const std::string command =
        fmt::format("'{0}' {1} 2>&1", TRIMLANDS_PLAYER,
                    levelArgs(dir, fmt::format("--frames 40 --draw-every 10 --screenshot-at 30:'{0}'", shot.string())));
    std::string output;
    ASSERT_EQ(consoleOf(command, output), 0) << output;
    EXPECT_TRUE(panelShown(loadPng(shot))) << output;
    const size_t told = output.find("Your saved game could not be read");
    ASSERT_NE(told, std::string::npos) << output;
    EXPECT_EQ(output.find("could not be read", told + 40), std::string::npos) << "told more than once:\n" << output;
    EXPECT_NE(output.find("kept as " + save.string() + ".corrupt"), std::string::npos) << output;
    // Plain lines only: no developers' tags.
    EXPECT_EQ(output.find("[Database"), std::string::npos) << output;
    EXPECT_NE(output.find("Your progress is saved in " + (dir.path() / "data").string()), std::string::npos) << output;
}

TEST(PlayerWindow, F12SavesAScreenshotInTheWorkingFolderAndTellsThePlayerWhere) {
    TempDir dir;
    const auto script = dir.write("f12.txt", "5 key f12\n");
    // Without --verbose, from the test's folder: what a player sees on the console.
    const std::string command =
        fmt::format("cd '{0}' && '{1}' {2} 2>&1", dir.path().string(), TRIMLANDS_PLAYER,
                    levelArgs(dir, fmt::format("--frames 10 --input-script '{0}'", script.string())));
    std::string output;
    ASSERT_EQ(consoleOf(command, output), 0) << output;
    std::vector<std::filesystem::path> shots;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".png") shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << output;
    EXPECT_EQ(loadPng(shots[0]).width, 540);
    EXPECT_NE(output.find("Screenshot saved as " + shots[0].string()), std::string::npos) << output;
}

TEST(PlayerWindow, AWindowAskedLargerThanTheScreenIsTheLargestOfItsShapeThatFits) {
    TempDir dir;
    const auto shot = dir.path() / "big.png";
    // The virtual screen is 1280 x 1024.
    const PlayerRun run =
        runPlayer(levelArgs(dir, fmt::format("--width 16384 --height 16384 --frames 2 --screenshot '{0}'", shot.string())));
    ASSERT_EQ(run.status, 0) << run.output;
    const Png png = loadPng(shot);
    EXPECT_LE(png.width, 1280);
    EXPECT_LE(png.height, 1024);
    EXPECT_GT(png.height, 900);
    EXPECT_NEAR(png.width, png.height, 2);
    EXPECT_NE(run.output.find("the largest of that shape the screen holds"), std::string::npos) << run.output;
}

TEST(PlayerWindow, IdenticalScriptedRunsDriveTheSamePathAndStartWithTheSamePicture) {
#ifdef __SANITIZE_ADDRESS__
    constexpr int kRuns = 4;  // the same check, fewer runs: each is slow under the sanitizers
#else
    constexpr int kRuns = 12;
#endif
    TempDir dir;
    // A plain drag from rest once the vehicle is released, turning left and right.
    const auto script = dir.write("drag.txt", "300 press left 270 700\n310 move 270 600\n320 move 200 560\n"
                                              "400 move 330 560\n500 move 270 650\n600 release left 270 650\n");
    std::string firstPath;
    Png firstStart;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        TempDir run;
        const auto trace = run.path() / "path.txt", start = run.path() / "start.png";
        const PlayerRun r = runPlayer(fmt::format(
            "--assets '{0}' --data-dir '{1}' --seed 5 --frames 660 --draw-every 60 --input-script '{2}' "
            "--screenshot-at 50:'{3}' --trace-player '{4}'",
            kAssets, (run.path() / "data").string(), script.string(), start.string(), trace.string()));
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string path = testing_support::readFile(trace);
        const Png png = loadPng(start);
        ASSERT_EQ(png.width, 540);
        if (i == 0) {
            firstPath = path;
            firstStart = png;
            // It drove: the last position is well away from the first.
            float x0, y0, z0, x1, y1, z1;
            long long f;
            ASSERT_EQ(std::sscanf(path.c_str(), "%lld %f %f %f", &f, &x0, &y0, &z0), 4);
            const std::string last = path.substr(path.rfind('\n', path.size() - 2) + 1);
            ASSERT_EQ(std::sscanf(last.c_str(), "%lld %f %f %f", &f, &x1, &y1, &z1), 4);
            EXPECT_GT(std::hypot(x1 - x0, z1 - z0), 3.0f) << path;
            continue;
        }
        EXPECT_EQ(path, firstPath) << "run " << i << " drove another path";
        EXPECT_TRUE(png.rgba == firstStart.rgba) << "run " << i << " started with another picture";
    }
}

}  // namespace
