// The desktop player end to end: the real executable in a window of a virtual X server (the
// CTest entries run this program under xvfb-run), checked through its screenshots and its log.

#include "tests/app/desktop/PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <string>

using namespace player_run;
using testing_support::TempDir;

namespace {

// The demo scene, laid out for its 540 x 960 reference screen (the default window): the camera
// looks over skin-toned ground at the red cube in the centre of the screen, with water and sky
// behind; the banner spans 24..516 x 24..134 with its title centred; the button is 300 x 90,
// centred, 80 above the bottom edge; its click shows the 400 x 60 "Clicked!" label (#FFE066)
// 190 above the bottom edge.

TEST(Window, DemoScreenshotShowsLitPrimitivesAndTheUi) {
    TempDir dir;
    const auto shot = dir.path() / "demo.png";
    const PlayerRun run =
        runPlayer(demoArgs(dir, fmt::format("--frames 20 --screenshot '{0}'", shot.string())));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[Desktop] screenshot written to"), std::string::npos) << run.output;
    const Png png = loadPng(shot);
    ASSERT_EQ(png.width, 540) << run.output;
    ASSERT_EQ(png.height, 960);

    // The cube at the centre is red, the sky in the corner above the water light blue.
    const Png::Pixel centre = png.at(270, 480);
    EXPECT_GT(centre.r, 120);
    EXPECT_GT(centre.r, centre.g + 60);
    const Png::Pixel sky = png.at(5, 5);
    EXPECT_GT(sky.b, 200);
    EXPECT_GT(sky.b, sky.r + 20);
    // Lit: the cube's two faces that show turn to the light differently (it stands at 45 degrees).
    EXPECT_GT(std::abs(brightness(png.at(230, 500)) - brightness(png.at(310, 500))), 60)
        << "left face " << brightness(png.at(230, 500)) << ", right face " << brightness(png.at(310, 500));

    // The title's white glyphs lie inside the banner's centre, not at its ends.
    auto white = [](Png::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    EXPECT_GT(png.count(100, 40, 440, 120, white), 500);
    EXPECT_EQ(png.count(30, 40, 90, 120, white), 0);
    EXPECT_EQ(png.count(450, 40, 510, 120, white), 0);
    // The button's orange.
    const Png::Pixel button = png.at(170, 835);
    EXPECT_GT(button.r, 200);
    EXPECT_LT(button.b, 100);
}

TEST(Window, AClickReachesTheButtonOnlyOverIt) {
    struct Case {
        const char* name;
        int x, y;
        bool hits;
    };
    for (const Case& c : {Case{"on the button", 270, 835, true}, Case{"on the button's edge", 125, 800, true},
                          Case{"above it", 270, 700, false}, Case{"beside it", 60, 835, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto shot = dir.path() / "after.png";
        const PlayerRun run = runPlayer(
            demoArgs(dir, fmt::format("--frames 24 --click {0},{1} --click-frame 10 --screenshot '{2}'", c.x,
                                      c.y, shot.string())));
        ASSERT_EQ(run.status, 0) << run.output;
        const bool logged = run.output.find("[Desktop] button 'PlayButton' clicked") != std::string::npos;
        EXPECT_EQ(logged, c.hits) << run.output;
        // The button's authored listener shows the label.
        const Png png = loadPng(shot);
        ASSERT_EQ(png.width, 540);
        auto yellow = [](Png::Pixel p) { return p.r > 230 && p.g > 200 && p.b < 130; };
        const int label = png.count(70, 710, 470, 770, yellow);
        if (c.hits)
            EXPECT_GT(label, 300);
        else
            EXPECT_EQ(label, 0);
    }
}

TEST(Window, FiveThousandSimilarMeshesTakeFewDrawCalls) {
    // A field of tufts on the ground, all in view, lit by a sun without and with (soft) shadows.
    for (const int shadows : {0, 2}) {
        SCOPED_TRACE(shadows ? "with shadows" : "without shadows");
        TempDir dir;
        dir.write("build.json", R"({"scenes": ["scenes/Field"]})");
        dir.write("materials/Hair.json", R"({"type": "Material", "fields": {"color": "#C9A66B"}})");
        std::string objects = fmt::format(
            R"({{"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 95, -45], "rotation": [50, 0, 0],)"
            R"( "components": [{{"type": "Camera", "id": 2, "fields": {{"clearFlags": 1}}}}]}},)"
            R"({{"id": 3, "name": "Sun", "rotation": [50, -30, 0], "components": [{{"type": "Light", "id": 4,)"
            R"( "fields": {{"shadows": {0}}}}}]}},)"
            R"({{"id": 5, "name": "Ground", "position": [0, 0, 30], "scale": [8, 1, 8], "components": [)"
            R"({{"type": "MeshFilter", "id": 6, "fields": {{"primitive": "plane"}}}}, {{"type": "MeshRenderer", "id": 7}}]}})",
            shadows);
        int id = 10;
        for (int i = 0; i < 5000; ++i, id += 3)
            objects += fmt::format(
                R"(,{{"id": {0}, "name": "Tuft", "position": [{1}, 0.4, {2}], "scale": [0.4, 0.8, 0.4], "components": [)"
                R"({{"type": "MeshFilter", "id": {3}, "fields": {{"primitive": "cube"}}}},)"
                R"({{"type": "MeshRenderer", "id": {4}, "fields": {{"materials": [{{"$asset": "materials/Hair.json"}}]}}}}]}})",
                id, (i % 100) * 0.6 - 30, (i / 100) * 0.6, id + 1, id + 2);
        dir.write("scenes/Field.json", "{\"objects\": [" + objects + "]}");

        const PlayerRun run =
            runPlayer(fmt::format("--assets '{0}' --data-dir '{1}' --frames 40 --fps 60 --stats",
                                  dir.path().string(), (dir.path() / "data").string()));
        ASSERT_EQ(run.status, 0) << run.output;
        const size_t at = run.output.find("draw calls per frame (at most ");
        ASSERT_NE(at, std::string::npos) << run.output;
        int most = -1, renderers = -1, culled = -1;
        ASSERT_EQ(std::sscanf(run.output.c_str() + at,
                              "draw calls per frame (at most %d), %d renderers (%d outside the view)", &most,
                              &renderers, &culled),
                  3)
            << run.output;
        EXPECT_LE(most, 50) << run.output;
        EXPECT_EQ(renderers, 5001) << run.output;  // the camera sees every tuft, and the ground
        EXPECT_EQ(culled, 0) << run.output;
        std::printf("%s", run.output.c_str());
    }
}

// A camera hangs 10 units behind a pivot carrying a MouseDragOrbit; a red cube stands at the pivot,
// a green one behind and above it. Scripted events through the window's queue: a right-button
// drag orbits (the red cube stays centred, the green one swings aside), a middle-button drag pans
// (the red cube moves off centre), the wheel zooms out (the red cube shrinks).
TEST(Window, MouseDragOrbitTurnsPansAndZoomsTheView) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": ["scenes/Orbit"]})");
    dir.write("materials/Red.json", R"({"type": "Material", "fields": {"color": "#FF2020"}})");
    dir.write("materials/Green.json", R"({"type": "Material", "fields": {"color": "#20FF20"}})");
    dir.write("scenes/Orbit.json", R"({"objects": [
      {"id": 1, "name": "Pivot", "components": [{"type": "MouseDragOrbit", "id": 2, "fields": {
        "_rotateSpeedX": 0.5, "_rotateSpeedY": 0.5, "_zoomSpeed": 0.25, "_panSpeed": 0.02,
        "_zoomClamp": [0.5, 2], "_rotateLerp": 0.5}}]},
      {"id": 3, "name": "Camera", "parent": 1, "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"type": "Camera", "id": 4, "fields": {"clearFlags": 2, "backgroundColor": "#000000"}},
        {"type": "AudioListener", "id": 5}]},
      {"id": 6, "name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "id": 7}]},
      {"id": 8, "name": "Red", "scale": [2, 2, 2], "components": [
        {"type": "MeshFilter", "id": 9, "fields": {"primitive": "cube"}},
        {"type": "MeshRenderer", "id": 10, "fields": {"materials": [{"$asset": "materials/Red.json"}]}}]},
      {"id": 11, "name": "Green", "position": [0, 2.2, 4], "components": [
        {"type": "MeshFilter", "id": 12, "fields": {"primitive": "cube"}},
        {"type": "MeshRenderer", "id": 13, "fields": {"materials": [{"$asset": "materials/Green.json"}]}}]}
    ]})");
    dir.write("none.txt", "");
    dir.write("orbit.txt",
              "5 move 200 480\n5 press right 200 480\n6 move 220 480\n7 move 240 480\n8 move 260 480\n"
              "9 release right 260 480\n");
    dir.write(
        "pan.txt",
        "5 move 200 480\n5 press middle 200 480\n6 move 250 480\n7 move 300 480\n8 release middle 300 480\n");
    dir.write("zoom.txt", "5 wheel 1\n6 wheel 1\n7 wheel 1\n8 wheel 1\n9 wheel 1\n10 wheel 1\n");

    struct Blob {
        int count = 0;
        double x = 0;  // centroid, window pixels
    };
    struct View {
        Blob red, green;
    };
    auto shoot = [&](const std::string& script) {
        const auto shot = dir.path() / (script + ".png");
        const PlayerRun run = runPlayer(fmt::format(
            "--assets '{0}' --data-dir '{1}' --frames 40 --fps 60 --input-script '{2}' --screenshot '{3}'",
            dir.path().string(), (dir.path() / "data").string(), (dir.path() / (script + ".txt")).string(),
            shot.string()));
        EXPECT_EQ(run.status, 0) << run.output;
        const Png png = loadPng(shot);
        View v;
        if (png.width == 0) return v;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                const Png::Pixel p = png.at(x, y);
                Blob* b = p.r > 80 && p.r > p.g + 50 && p.r > p.b + 50   ? &v.red
                          : p.g > 80 && p.g > p.r + 50 && p.g > p.b + 50 ? &v.green
                                                                         : nullptr;
                if (!b) continue;
                ++b->count;
                b->x += x;
            }
        for (Blob* b : {&v.red, &v.green})
            if (b->count) b->x /= b->count;
        return v;
    };

    const View still = shoot("none");
    ASSERT_GT(still.red.count, 2000);
    ASSERT_GT(still.green.count, 200);
    EXPECT_NEAR(still.red.x, 270, 10);
    EXPECT_NEAR(still.green.x, 270, 10);

    const View orbited = shoot("orbit");
    EXPECT_NEAR(orbited.red.x, 270, 10);  // turning about the red cube keeps it in the middle
    EXPECT_GT(std::abs(orbited.green.x - still.green.x), 60) << orbited.green.x;

    const View panned = shoot("pan");
    EXPECT_GT(std::abs(panned.red.x - 270), 80) << panned.red.x;

    const View zoomed = shoot("zoom");
    EXPECT_NEAR(zoomed.red.x, 270, 10);
    EXPECT_LT(zoomed.red.count, still.red.count / 2) << zoomed.red.count << " of " << still.red.count;

    // A script the player cannot read stops it before the window runs.
    const PlayerRun bad = runPlayer(
        fmt::format("--assets '{0}' --data-dir '{1}' --frames 2 --input-script '{2}'", dir.path().string(),
                    (dir.path() / "data").string(), dir.write("bad.txt", "5 press thumb 1 1\n").string()));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("line 1: expected left, right or middle"), std::string::npos) << bad.output;
}

// The haptics demo: a click on "Heavy" shows the red box of the debugging overlay in the top-left
// corner, shrinking from 100 x 100, and the bridge trace lists the vibration the phone was asked for.
TEST(Window, HapticsDemoShowsTheFeedbackBoxAndTheBridgeTrace) {
    TempDir dir;
    const auto shot = dir.path() / "haptics.png";
    // "Heavy" is the third button of the first row (440, 275); it is pressed at frame 5.
    const PlayerRun run = runPlayer(fmt::format(
        "--assets '{0}' --data-dir '{1}' --scene scenes/HapticsDemo.json --frames 14 --fps 60 --click 440,275 "
        "--click-frame 5 --log-clicks --screenshot '{2}'",
        kAssets, dir.path().string(), shot.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("button 'HeavyButton' clicked"), std::string::npos) << run.output;
    const Png png = loadPng(shot);
    ASSERT_EQ(png.width, 540) << run.output;
    auto red = [](Png::Pixel p) { return p.r > 180 && p.g < 80 && p.b < 80; };
    // A few frames after the click the box is still most of its 100 x 100 square...
    EXPECT_GT(png.count(0, 0, 100, 100, red), 3000);
    // ...and nothing red lies beside it, where the next boxes would go.
    EXPECT_EQ(png.count(110, 0, 300, 100, red), 0);
    // The trace (bottom of the screen) is drawn: light text over the dark background.
    auto text = [](Png::Pixel p) { return p.g > 150 && p.r > 120; };
    EXPECT_GT(png.count(20, 620, 520, 830, text), 200);
}

TEST(Window, BadSceneOrOptionsExitWithAMessage) {
    TempDir dir;
    PlayerRun run =
        runPlayer(fmt::format("--assets '{0}' --data-dir '{1}' --scene scenes/Nowhere.json --frames 2",
                              kAssets, (dir.path() / "data").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("scenes/Nowhere.json"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the build list holds: Level1, Level2"), std::string::npos) << run.output;
    run = runPlayer(fmt::format("--assets '{0}' --frames 2", (dir.path() / "empty").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(fmt::format("'{0}' holds no build.json", (dir.path() / "empty").string())),
              std::string::npos)
        << run.output;

    // A screenshot that cannot be written fails the run.
    run = runPlayer(demoArgs(dir, "--frames 2 --screenshot /proc/trimlands/shot.png"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("[Desktop] screenshot failed: cannot make the folder '/proc/trimlands'"),
              std::string::npos)
        << run.output;

    run = runPlayer("--screenshot x.png");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("--screenshot"), std::string::npos) << run.output;
    run = runPlayer("--click 12");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("X,Y"), std::string::npos) << run.output;
    // Numbers out of range say the range in words.
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {Case{"--frames -3", "--frames: must be a whole number of frames, 1 or more (not '-3')"},
                          Case{"--frames 2.5", "--frames: must be a whole number of frames, 1 or more"},
                          Case{"--fps 0", "--fps: must be a number of frames per second above 0 and at most 1000"},
                          Case{"--samples 3", "--samples: must be 0 (no multisampling), 1, 2, 4 or 8"},
                          Case{"--render-quality best", "--render-quality: must be auto, full or software (not 'best')"}}) {
        run = runPlayer(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}


// The transitions example: "Go to B" (300 x 90, centred, 80 above the bottom edge) fades the cover
// in over 0.4 s, then the bar (368 x 22 at 120 below the centre, on a 380 x 34 background) shows
// while scene B (1,600 cubes) loads, then the cover fades out over B.
TEST(Window, ASceneReplacementShowsTheFadeAndTheLoadingBarPartWay) {
    auto shotAt = [](const TempDir& dir, int frames, PlayerRun& run) {
        const auto shot = dir.path() / fmt::format("at{0}.png", frames);
        run = runPlayer(fmt::format(
            "--assets '{0}' --scene TransitionsA --data-dir '{1}' --fps 60 --seed 3 --frames {2} "
            "--click 270,835 --click-frame 5 --screenshot '{3}'",
            kAssets, (dir.path() / "data").string(), frames, shot.string()));
        return loadPng(shot);
    };
    auto green = [](Png::Pixel p) { return p.g > 180 && p.r < 160 && p.b < 130; };
    const Png::Pixel cover{15, 18, 26};
    const Png::Pixel barBackground{0x3A, 0x41, 0x50};
    TempDir dir;
    PlayerRun run;

    // Half-way through the fade: the cover is partly over scene A, no bar yet.
    const Png fading = shotAt(dir, 19, run);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[Desktop] button 'GoToB' clicked"), std::string::npos) << run.output;
    ASSERT_EQ(fading.width, 540);
    const Png::Pixel sceneA{0x2E, 0x4A, 0x5A};
    EXPECT_FALSE(near(fading.at(10, 10), sceneA, 4));
    EXPECT_FALSE(near(fading.at(10, 10), cover, 4));
    EXPECT_EQ(fading.count(86, 595, 454, 605, green), 0);

    // Covered, the bar part-way: green on its left, its background on its right.
    const Png loading = shotAt(dir, 34, run);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(near(loading.at(10, 10), cover, 3));
    const int filled = loading.count(86, 600, 454, 601, green);
    EXPECT_GT(filled, 368 / 10) << "fill " << filled;
    EXPECT_LT(filled, 368 * 9 / 10) << "fill " << filled;
    EXPECT_TRUE(green(loading.at(90, 600)));
    EXPECT_TRUE(near(loading.at(450, 600), barBackground, 3));

    // Uncovered over scene B, the bar gone.
    const Png done = shotAt(dir, 100, run);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(near(done.at(10, 10), Png::Pixel{0x5A, 0x2E, 0x3A}, 3));
    EXPECT_FALSE(near(done.at(450, 600), barBackground, 3));
}

}  // namespace

namespace {

// The harvest field: the play camera follows the vehicle (yellow, in the middle of the screen)
// from behind and above; the dark tufts stand in front of it, higher on the screen.
std::string fieldArgs(const TempDir& dir, const std::string& extra) {
    return fmt::format("--assets '{0}' --scene scenes/HarvestField.json --data-dir '{1}' --fps 60 --seed 1 {2}",
                       kAssets, (dir.path() / "data").string(), extra);
}
bool vehicleYellow(Png::Pixel p) { return p.r > 180 && p.g > 140 && p.b < 90; }
bool tuftDark(Png::Pixel p) { return brightness(p) < 150 && p.r < 90; }

}  // namespace

TEST(Window, HarvestFieldShowsTheVehicleAndTheTuftsAndTheMouseDrivesIt) {
    TempDir dir;
    const auto still = dir.path() / "still.png";
    const PlayerRun first = runPlayer(fieldArgs(dir, fmt::format("--frames 30 --screenshot '{0}'", still.string())));
    ASSERT_EQ(first.status, 0) << first.output;
    const Png a = loadPng(still);
    ASSERT_EQ(a.width, 540) << first.output;
    EXPECT_GT(a.count(200, 420, 340, 600, vehicleYellow), 8000);
    EXPECT_EQ(a.count(0, 0, 540, 380, vehicleYellow), 0);
    const int tuftsAhead = a.count(150, 120, 390, 410, tuftDark);
    EXPECT_GT(tuftsAhead, 1500);

    // Press below the vehicle and drag up: it drives up the screen through the tufts, the camera
    // following it, so the tufts fall behind and the vehicle stays in the middle.
    std::filesystem::remove_all(dir.path() / "data");
    const auto driven = dir.path() / "driven.png";
    const auto script = dir.path() / "drag.txt";
    std::ofstream(script) << "5 move 270 760\n5 press left 270 760\n7 move 270 610\n";  // held to the end
    const PlayerRun second = runPlayer(fieldArgs(
        dir, fmt::format("--frames 150 --input-script '{0}' --screenshot '{1}'", script.string(), driven.string())));
    ASSERT_EQ(second.status, 0) << second.output;
    const Png b = loadPng(driven);
    EXPECT_GT(b.count(200, 420, 340, 600, vehicleYellow), 8000);
    EXPECT_LT(b.count(150, 120, 390, 410, tuftDark), tuftsAhead / 4);
}

// Level 1 in the window, played by the bot through the window's input path: the start view, a
// moment of play and the finish view. The level is laid out for the 540 x 960 window: the coin
// counter panel at the top centre, the play camera above and behind the vehicle (which sits near
// the screen centre), the success banner (#2F8F6B) above the centre and the next button (#F29C38)
// below it.
// The first level as a player sees it, from the start view to the finish view: a screenshot at
// each stage, checked for what the player must see there. The pictures are kept under the build
// tree (test-artefacts/level-one) for people to look at.
TEST(Window, TheBotPlaysLevelOneFromTheStartViewToTheFinishView) {
    TempDir dir;
    const std::filesystem::path shots = std::filesystem::path(TRIMLANDS_ARTEFACTS) / "level-one";
    std::filesystem::create_directories(shots);
    for (const char* name : {"start", "cutting", "carrying", "selling", "paying", "upgrade", "site", "full", "finish"})
        std::filesystem::remove(shots / (std::string(name) + ".png"));
    const auto shot = [&](const char* name) { return (shots / (std::string(name) + ".png")).string(); };
    const PlayerRun run = runPlayer(fmt::format(
        "--assets '{0}' --data-dir '{1}' --fps 60 --seed 1 --autoplay --levels 1 --frames 60000 --draw-every 30 "
        "--screenshot-at 60:'{2}' --screenshot-when sound=Cut:'{3}' --screenshot-when active=ShopArrow:'{4}' "
        "--screenshot-when active=FlyingCoin3:'{5}' --screenshot-when sound=Pay:'{6}' --screenshot-when active=UpgradePanel:'{7}' "
        "--screenshot-when live=BuildingCam:'{8}' --screenshot-when active=Full:'{10}' --screenshot-cleared '{9}'",
        kAssets, (dir.path() / "data").string(), shot("start"), shot("cutting"), shot("carrying"), shot("selling"),
        shot("paying"), shot("upgrade"), shot("site"), shot("finish"), shot("full")));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[Autoplay] level 1 cleared"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[LevelManager::LoadNextLevel] Level 2"), std::string::npos);

    auto skin = [](Png::Pixel p) { return p.r > 200 && p.g > 140 && p.b > 100 && p.r > p.b + 40; };
    auto water = [](Png::Pixel p) { return p.b > 180 && p.b > p.r + 60; };
    auto closed = [](Png::Pixel p) { return p.r > 130 && p.r <= 215 && p.r > p.b + 30 && p.g > 90; };  // darker skin
    auto yellow = [](Png::Pixel p) { return p.r > 200 && p.g > 160 && p.b < 90; };
    auto hair = [](Png::Pixel p) { return p.r < 110 && p.g < 80 && p.b < 60; };
    auto navy = [](Png::Pixel p) { return p.r < 110 && p.g < 120 && p.b > p.r + 15 && p.b < 200; };  // the HUD's panels
    auto gold = [](Png::Pixel p) { return p.r > 200 && p.g > 150 && p.b < 110 && p.r > p.b + 100; };
    auto white = [](Png::Pixel p) { return p.r > 235 && p.g > 235 && p.b > 235; };
    auto green = [](Png::Pixel p) { return p.g > 150 && p.g > p.r + 60 && p.g > p.b + 20; };
    auto orange = [](Png::Pixel p) { return p.r > 200 && p.g > 110 && p.g < 190 && p.b < 90; };
    auto red = [](Png::Pixel p) { return p.r > 180 && p.g < 110 && p.b < 110; };
    auto wood = [](Png::Pixel p) { return p.r > 90 && p.r < 200 && p.g > 50 && p.g < 140 && p.b < 80 && p.r > p.g + 25; };
    auto counterText = [](Png::Pixel p) { return p.r > 235 && p.g > 205 && p.b >= 105 && p.b <= 140; };  // #FFE27A
    auto coinGold = [](Png::Pixel p) { return p.r > 200 && p.g > 150 && p.g < 212 && p.b < 100; };  // not the pads
    auto greyed = [](Png::Pixel p) {
        return p.r > 70 && p.r < 140 && std::abs(p.r - p.g) < 16 && std::abs(p.g - p.b) < 16;
    };
    // The HUD: the counter's panel centred at the top, as wide as its balance, with the coin at
    // its left end and the balance inside it: no digit of the counter outside the panel.
    const auto hudShown = [&](const Png& png, const char* stage) {
        int left = png.width, right = -1;
        for (int x = 0; x < png.width; ++x)
            if (png.count(x, 25, x + 1, 70, navy) >= 10) {
                left = std::min(left, x);
                right = x;
            }
        ASSERT_LT(left + 60, right) << stage << ": no counter panel";
        EXPECT_NEAR((left + right) / 2.0, 270.0, 8.0) << stage;
        EXPECT_GT(png.count(left, 25, right + 1, 70, navy), 1200) << stage;
        EXPECT_GT(png.count(left, 25, left + 60, 70, gold), 600) << stage;
        EXPECT_GT(png.count(left + 50, 25, right + 1, 70, counterText), 20) << stage;
        EXPECT_EQ(png.count(0, 10, left, 90, counterText) + png.count(right + 1, 10, png.width, 90, counterText), 0)
            << stage;
    };
    const auto load = [&](const char* name) {
        Png png = loadPng(shot(name));
        EXPECT_EQ(png.width, 540) << name << " was not written:\n" << run.output;
        return png;
    };

    // Start: the overview of the giant in the water, head and arms standing out against it.
    const Png start = load("start");
    if (start.width == 540) {
        hudShown(start, "start");
        EXPECT_GT(start.count(120, 390, 420, 630, closed), 40000);  // the back's closed pieces, darker
        EXPECT_GT(start.count(225, 560, 315, 630, skin), 3000);     // the open start piece among them
        EXPECT_GT(start.count(220, 280, 320, 360, skin), 3000);   // the head above it
        EXPECT_GT(start.count(0, 430, 90, 640, skin), 3000);      // an arm on the left
        EXPECT_GT(start.count(450, 430, 540, 640, skin), 3000);   // and on the right
        EXPECT_GT(start.count(0, 150, 540, 260, water), 40000);   // water beyond the head
    }

    // Cutting: the vehicle big near the middle, hair around it.
    const Png cutting = load("cutting");
    if (cutting.width == 540) {
        hudShown(cutting, "cutting");
        EXPECT_GT(cutting.count(120, 300, 420, 700, yellow), 1500);
        EXPECT_GT(cutting.count(0, 150, 540, 960, hair), 300);
    }
    // The level title alone: what the title's box holds when nothing of the world is over it.
    const int titleWhite = cutting.width == 540 ? cutting.count(190, 80, 350, 112, white) : 0;
    EXPECT_GT(titleWhite, 100);
    // Carrying hair with the shop off screen: the green pointer beside the vehicle.
    const Png carrying = load("carrying");
    if (carrying.width == 540) {
        hudShown(carrying, "carrying");
        EXPECT_GT(carrying.count(60, 200, 480, 760, green), 300);
    }
    // Selling, as the fourth coin of the first sale leaves: the shop's red roof and striped awning,
    // and its coins on their way up to the counter.
    const Png selling = load("selling");
    if (selling.width == 540) {
        hudShown(selling, "selling");
        EXPECT_GT(selling.count(0, 150, 540, 900, red), 8000);
        EXPECT_GT(selling.count(0, 150, 540, 900, white), 2000);
        EXPECT_GT(selling.count(0, 100, 540, 900, coinGold), 1500);
    }
    // Paying: the yellow pay point; its price stays out of the HUD: the title's box holds no more
    // white than the title itself.
    const Png paying = load("paying");
    if (paying.width == 540) {
        hudShown(paying, "paying");
        EXPECT_GT(paying.count(0, 150, 540, 960, yellow), 5000);
        EXPECT_LT(paying.count(190, 80, 350, 112, white), titleWhite * 1.3 + 20);
    }
    // The upgrade panel: three rows with their icons and price buttons. The bot walks in on the
    // start piece before its first sale: with no coins every row is greyed, no orange button left.
    const Png upgrade = load("upgrade");
    if (upgrade.width == 540) {
        hudShown(upgrade, "upgrade");
        EXPECT_GT(upgrade.count(30, 440, 510, 700, navy), 20000);
        EXPECT_GT(upgrade.count(350, 450, 480, 690, greyed), 9000);
        EXPECT_LT(upgrade.count(350, 450, 480, 690, orange), 200);
    }
    // The building site's close-up: the scaffold's planks and the building inside, from outside.
    const Png site = load("site");
    if (site.width == 540) {
        hudShown(site, "site");
        EXPECT_GT(site.count(0, 150, 540, 960, wood), 4000);
        EXPECT_GT(site.count(0, 150, 540, 960, skin), 30000);  // the ground around it: not inside a mesh
    }
    // A full stack: "FULL" in red over the vehicle.
    const Png full = load("full");
    if (full.width == 540) EXPECT_GT(full.count(60, 150, 480, 700, red), 1500);

    // Finish: the overview again with the success banner over it and the next button.
    const Png finish = load("finish");
    if (finish.width == 540) {
        EXPECT_GT(finish.count(80, 290, 460, 370, green), 15000);
        EXPECT_GT(finish.count(160, 600, 380, 660, orange), 8000);
        EXPECT_GT(finish.count(100, 380, 440, 640, skin), 40000);  // every piece open
        EXPECT_GT(finish.count(0, 700, 540, 960, water), 30000);
    }
}
