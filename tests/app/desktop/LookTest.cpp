// How the player draws a level, end to end: the real executable in a window of a virtual X server,
// checked through its screenshots. Each look is shown by comparing two runs that differ in one
// setting, so the checks hold whatever else the demo scene shows.

#include "tests/app/desktop/PlayerRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace player_run;
using testing_support::TempDir;

namespace {

// A picture of the demo after `frames` frames, with extra options; `assets` may be a changed copy.
// `output`, when given, receives the run's log.
Png demoShot(const TempDir& dir, const std::string& name, const std::string& extra, int frames = 20,
             const std::string& assets = kAssets, std::string* output = nullptr) {
    const auto shot = dir.path() / (name + ".png");
    const PlayerRun run =
        runPlayer(demoArgs(dir, fmt::format("--frames {0} --screenshot '{1}' {2}", frames, shot.string(), extra),
                           assets));
    EXPECT_EQ(run.status, 0) << run.output;
    if (output) *output = run.output;
    Png png = loadPng(shot);
    EXPECT_EQ(png.width, 540) << run.output;
    return png;
}

// A copy of the assets folder with one text replaced in one file.
std::string changedAssets(const TempDir& dir, const std::string& file, const std::string& from,
                          const std::string& to) {
    const auto copy = dir.path() / "assets";
    std::filesystem::copy(kAssets, copy, std::filesystem::copy_options::recursive);
    std::string text = testing_support::readFile(copy / file);
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << file << " holds no " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(copy / file, std::ios::binary) << text;
    return copy.string();
}

int difference(Png::Pixel p, Png::Pixel q) { return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b); }

// Pixels of the region that lie between clearly different left and right neighbours: the blended
// colours of an edge that multisampling smooths.
int edgeBlends(const Png& png, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Png::Pixel l = png.at(x - 1, y), p = png.at(x, y), r = png.at(x + 1, y);
            n += difference(l, r) > 90 && difference(p, l) > 20 && difference(p, r) > 20;
        }
    return n;
}

// 4x multisampling (the full look) and the edge filter (the software rasteriser's look) both
// smooth the edges that one sample per pixel leaves stepped.
TEST(Look, MultisamplingAndTheEdgeFilterBlendTheEdgesOfTheCube) {
    TempDir dir;
    const Png stepped = demoShot(dir, "stepped", "--render-quality full --samples 0");
    ASSERT_EQ(stepped.width, 540);
    // The cube stands in 190..350 x 415..590.
    const int hard = edgeBlends(stepped, 180, 400, 360, 600);
    for (const char* quality : {"full", "software"}) {
        const Png smooth = demoShot(dir, quality, fmt::format("--render-quality {0}", quality));
        ASSERT_EQ(smooth.width, 540);
        const int blended = edgeBlends(smooth, 180, 400, 360, 600);
        EXPECT_GT(blended, 60) << quality;
        EXPECT_LT(hard * 4, blended) << quality << ": with one sample " << hard << ", smoothed " << blended;
    }
}

// The looks differ only in how edges and shadow borders are smoothed: wherever the full look's
// picture is flat, every other look shows the same colour. The log says which look was chosen.
TEST(Look, EveryRenderLookShowsTheSameColoursAwayFromEdges) {
    TempDir dir;
    std::string log;
    const Png full = demoShot(dir, "full", "--render-quality full", 20, kAssets, &log);
    ASSERT_EQ(full.width, 540);
    EXPECT_NE(log.find("[RenderLook::forContext] 4x multisampling, 4 shadow taps"), std::string::npos) << log;
    auto flat = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (difference(full.at(x + dx, y + dy), full.at(x, y)) > 6) return false;
        return true;
    };
    struct Case {
        const char* args;
        const char* logged;
    };
    for (const Case& c : {Case{"--render-quality software", "the edge filter, 4 shadow taps"},
                          Case{"--render-quality software --samples 0", "no anti-aliasing, 4 shadow taps"},
                          Case{"--samples 2", "2x multisampling, 4 shadow taps"}}) {
        const Png other = demoShot(dir, "other", c.args, 20, kAssets, &log);
        ASSERT_EQ(other.width, 540) << c.args;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.args << "\n" << log;
        int flatPixels = 0, same = 0;
        for (int y = 1; y < full.height - 1; ++y)
            for (int x = 1; x < full.width - 1; ++x)
                if (flat(x, y)) {
                    ++flatPixels;
                    same += difference(other.at(x, y), full.at(x, y)) <= 12;
                }
        ASSERT_GT(flatPixels, full.width * full.height / 2);
        EXPECT_GT(same, flatPixels * 97 / 100) << c.args << ": " << same << " of " << flatPixels << " flat pixels agree";
    }
}

TEST(Look, TheCubesShadowDarkensTheGroundBehindItAndNothingElse) {
    TempDir dir;
    const Png lit = demoShot(dir, "lit", "", 20, changedAssets(dir, "scenes/Demo.json", "\"shadows\": 2", "\"shadows\": 0"));
    TempDir dir2;
    const Png shadowed = demoShot(dir2, "shadowed", "");
    ASSERT_EQ(lit.width, 540);
    ASSERT_EQ(shadowed.width, 540);
    auto darker = [&](int x0, int y0, int x1, int y1, int by) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += brightness(lit.at(x, y)) - brightness(shadowed.at(x, y)) > by;
        return n;
    };
    // The sun shines from the front right: the shadow falls behind the cube, to its left.
    EXPECT_GT(darker(150, 470, 200, 540, 60), 500);
    // In front of the cube and beside it the ground is as lit as without shadows.
    EXPECT_EQ(darker(220, 610, 330, 700, 6), 0);
    EXPECT_EQ(darker(20, 600, 120, 700, 6), 0);
    // The cube itself shows the same faces (it is lit from the front).
    EXPECT_LE(difference(lit.at(310, 500), shadowed.at(310, 500)), 6);
}

TEST(Look, TheGlassSphereShowsTheGroundBehindIt) {
    TempDir dir;
    const Png plain = demoShot(dir, "plain", "");
    TempDir dir2;
    // The same scene on blue-tinted ground.
    const Png tinted = demoShot(dir2, "tinted", "", 20,
                                changedAssets(dir2, "demo/materials/Island.json", "#FFFFFF", "#6090FF"));
    ASSERT_EQ(plain.width, 540);
    ASSERT_EQ(tinted.width, 540);
    // The glass sphere's centre (395, 600) turns bluer with the ground behind it ...
    const Png::Pixel a = plain.at(395, 600), b = tinted.at(395, 600);
    EXPECT_GT(b.b - b.r, a.b - a.r + 30) << "plain " << a.r << "," << a.g << "," << a.b << " tinted " << b.r
                                         << "," << b.g << "," << b.b;
    // ... yet it is not the ground itself, and the opaque cube in front of the ground stays as it was.
    EXPECT_GT(difference(plain.at(395, 600), plain.at(395, 700)), 30);
    EXPECT_LE(difference(plain.at(270, 500), tinted.at(270, 500)), 3);
}

TEST(Look, TheFirstFrameAlreadyShowsTheScene) {
    TempDir dir;
    const Png first = demoShot(dir, "first", "", 1);
    ASSERT_EQ(first.width, 540);
    const Png::Pixel cube = first.at(270, 480), sky = first.at(5, 5);
    EXPECT_GT(cube.r, 120);
    EXPECT_GT(cube.r, cube.g + 60);
    EXPECT_GT(sky.b, 200);
}

TEST(Look, ScreenshotRunsRepeatAndOnlyTheWaterAndSparksMove) {
    // No --fps and no --seed: a screenshot run steps 1/60 s per frame by itself.
    TempDir dir;
    auto shot = [&](const std::string& name, int frames) {
        const auto file = dir.path() / (name + ".png");
        const PlayerRun run = runPlayer(fmt::format("--assets '{0}' --scene Demo --data-dir '{1}' --frames {2} --screenshot '{3}'",
                                                    kAssets, (dir.path() / name).string(), frames, file.string()));
        EXPECT_EQ(run.status, 0) << run.output;
        return loadPng(file);
    };
    const Png a = shot("a", 30), b = shot("b", 30), later = shot("later", 45);
    ASSERT_EQ(a.width, 540);
    ASSERT_EQ(b.width, 540);
    ASSERT_EQ(later.width, 540);
    EXPECT_TRUE(a.rgba == b.rgba);
    // A quarter of a second later the waves have moved; the ground in front has not.
    int water = 0, ground = 0;
    for (int y = 180; y < 230; ++y)
        for (int x = 0; x < 540; ++x) water += difference(a.at(x, y), later.at(x, y)) > 6;
    for (int y = 620; y < 760; ++y)
        for (int x = 0; x < 540; ++x) ground += difference(a.at(x, y), later.at(x, y)) > 0;
    EXPECT_GT(water, 1000);
    EXPECT_EQ(ground, 0);
}

TEST(Look, ALandscapeWindowKeepsTheUiInItsReferenceLayout) {
    TempDir dir;
    const auto file = dir.path() / "wide.png";
    const PlayerRun run = runPlayer(demoArgs(dir, fmt::format("--width 960 --height 540 --frames 10 --screenshot '{0}'", file.string())));
    ASSERT_EQ(run.status, 0) << run.output;
    const Png png = loadPng(file);
    ASSERT_EQ(png.width, 960);
    ASSERT_EQ(png.height, 540);
    // Matched to the height, the layout scales by 540 / 960: the 90-unit button 80 units above the
    // bottom covers 445..495, and nothing above it.
    auto orange = [](Png::Pixel p) { return p.r > 220 && p.g > 130 && p.g < 180 && p.b < 90; };
    EXPECT_TRUE(orange(png.at(420, 470)));
    EXPECT_FALSE(orange(png.at(420, 435)));
    // The cube in the middle stays in view, not covered.
    const Png::Pixel cube = png.at(480, 270);
    EXPECT_GT(cube.r, cube.g + 60);
}

TEST(Look, FullScreenDrawsTheWholeScreen) {
    TempDir dir;
    const auto file = dir.path() / "full.png";
    const PlayerRun run = runPlayer(demoArgs(dir, fmt::format("--fullscreen --frames 3 --screenshot '{0}'", file.string())));
    ASSERT_EQ(run.status, 0) << run.output;
    const Png png = loadPng(file);
    // The virtual screen is 1280 x 1024 (see xvfb_test.sh); its far corners show sky and ground.
    ASSERT_EQ(png.width, 1280);
    ASSERT_EQ(png.height, 1024);
    EXPECT_GT(png.at(1275, 4).b, 200);
    EXPECT_GT(brightness(png.at(1275, 1019)), 300);
}

TEST(Look, AStartSceneWithoutACameraSaysHowToSeeAnother) {
    // A build whose index 0 holds objects but no camera.
    TempDir dir;
    dir.write("assets/build.json", R"({"scenes": ["scenes/Bootstrap", "scenes/Demo"]})");
    dir.write("assets/scenes/Bootstrap.json", R"({"objects": [{"id": 1, "name": "StartUp"}]})");
    const PlayerRun run = runPlayer(fmt::format("--assets '{0}' --data-dir '{1}' --frames 3",
                                                (dir.path() / "assets").string(), (dir.path() / "data").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[Desktop] the scene 'Bootstrap' has no camera, so the window shows nothing but its "
                              "UI; --scene starts another (the build list holds: Bootstrap, Demo"),
              std::string::npos)
        << run.output;
    // A scene with a camera says nothing of the kind.
    const PlayerRun demo = runPlayer(demoArgs(dir, "--frames 3"));
    EXPECT_EQ(demo.output.find("has no camera"), std::string::npos) << demo.output;
}

// A small scene of its own: a level camera (at y 1, looking along +Z) over nothing but sky, one
// mesh of two vertex-coloured pieces, a grey-tinted quad and a white cube beyond the fog.
TEST(Look, SkyGradientFogAndVertexColours) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": ["scenes/Look"]})");
    dir.write("meshes/Pieces.json", R"({"type": "Mesh", "fields": {
        "vertices": [[-1, -0.5, 0], [-1, 0.5, 0], [-0.1, 0.5, 0], [-0.1, -0.5, 0],
                     [0.1, -0.5, 0], [0.1, 0.5, 0], [1, 0.5, 0], [1, -0.5, 0]],
        "colors": ["#FF0000", "#FF0000", "#FF0000", "#FF0000", "#00FF00", "#00FF00", "#00FF00", "#00FF00"],
        "indices": [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7]}})");
    dir.write("materials/White.json", R"({"type": "Material", "fields": {"shader": "Unlit/Color"}})");
    dir.write("materials/Grey.json", R"({"type": "Material", "fields": {"shader": "Unlit/Color", "color": "#808080"}})");
    dir.write("scenes/Look.json", R"({"objects": [
        {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 1, 0],
         "components": [{"type": "Camera", "id": 2, "fields": {"clearFlags": 1, "farClipPlane": 400}}]},
        {"id": 3, "name": "Environment", "components": [{"type": "Environment", "id": 4, "fields": {
         "skyColor": "#2050C0", "horizonColor": "#E0E0E0", "groundColor": "#404040",
         "fog": true, "fogColor": "#E0E0E0", "fogStartDistance": 20, "fogEndDistance": 100}}]},
        {"id": 5, "name": "Pieces", "position": [0, 0.3, 5], "components": [
         {"type": "MeshFilter", "id": 6, "fields": {"mesh": {"$asset": "meshes/Pieces.json"}}},
         {"type": "MeshRenderer", "id": 7, "fields": {"materials": [{"$asset": "materials/White.json"}]}}]},
        {"id": 8, "name": "Tinted", "position": [0.8, 1.9, 5], "scale": [0.6, 0.6, 0.6], "components": [
         {"type": "MeshFilter", "id": 9, "fields": {"primitive": "quad"}},
         {"type": "MeshRenderer", "id": 10, "fields": {"materials": [{"$asset": "materials/Grey.json"}]}}]},
        {"id": 11, "name": "Far", "position": [0, 1, 150], "scale": [20, 20, 20], "components": [
         {"type": "MeshFilter", "id": 12, "fields": {"primitive": "cube"}},
         {"type": "MeshRenderer", "id": 13, "fields": {"materials": [{"$asset": "materials/White.json"}]}}]}]})");
    const auto file = dir.path() / "look.png";
    const PlayerRun run = runPlayer(fmt::format("--assets '{0}' --data-dir '{1}' --frames 2 --screenshot '{2}'",
                                                dir.path().string(), (dir.path() / "data").string(), file.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const Png png = loadPng(file);
    ASSERT_EQ(png.width, 540);

    // The sky: blue overhead, the hazy horizon colour at eye level, the ground colour below.
    const Png::Pixel top = png.at(10, 4), horizon = png.at(10, 478), below = png.at(10, 955);
    EXPECT_GT(top.b, top.r + 60);
    EXPECT_TRUE(near(horizon, {0xE0, 0xE0, 0xE0}, 8)) << horizon.r << "," << horizon.g << "," << horizon.b;
    EXPECT_TRUE(near(below, {0x40, 0x40, 0x40}, 4)) << below.r << "," << below.g << "," << below.b;
    // Unlit colours come out as authored: each piece of one mesh in its own vertex colour, and a
    // #808080 tint as #808080 (the multiplication happens in linear light, the output is display).
    EXPECT_TRUE(near(png.at(178, 596), {255, 0, 0}, 2));
    EXPECT_TRUE(near(png.at(362, 596), {0, 255, 0}, 2));
    const Png::Pixel grey = png.at(403, 330);
    EXPECT_TRUE(near(grey, {128, 128, 128}, 2)) << grey.r << "," << grey.g << "," << grey.b;
    // Beyond the fog's end a white cube is all fog.
    const Png::Pixel far = png.at(270, 450);
    EXPECT_TRUE(near(far, {0xE0, 0xE0, 0xE0}, 3)) << far.r << "," << far.g << "," << far.b;
}

}  // namespace
