// The desktop player end to end: the real executable in a window of a virtual X server (the
// CTest entries run this program under xvfb-run), checked through its screenshots and its log.

#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

using testing_support::TempDir;

namespace {

struct PlayerRun {
    int status = -1;
    std::string output;  // standard output and error
};

PlayerRun runPlayer(const std::string& args) {
    const std::string command = fmt::format("'{0}' {1} 2>&1", TRIMLANDS_PLAYER, args);
    PlayerRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    struct Pixel {
        int r, g, b;
    };
    // x, y from the top left, as in the window.
    [[nodiscard]] Pixel at(int x, int y) const {
        const unsigned char* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels in [x0, x1) × [y0, y1) for which `pred` holds.
    template <class F>
    [[nodiscard]] int count(int x0, int y0, int x1, int y1, F pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
};

Png loadPng(const std::filesystem::path& file) {
    Png png;
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &png.width, &png.height, &channels, 4);
    if (!data) return png;
    png.rgba.assign(data, data + static_cast<size_t>(png.width) * static_cast<size_t>(png.height) * 4);
    stbi_image_free(data);
    return png;
}

int brightness(Png::Pixel p) { return p.r + p.g + p.b; }
bool near(Png::Pixel p, Png::Pixel q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance;
}

const std::string kAssets = (std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets").string();

// The demo scene, laid out for its 540 x 960 reference screen (the default window):
// the camera clears to #243249 and looks at the red cube at the centre of the screen; the banner
// spans 24..516 x 24..134 with its title centred; the button is 300 x 90, centred, 80 above the
// bottom edge; its click shows the 400 x 60 "Clicked!" label 190 above the bottom edge.
constexpr Png::Pixel kClear{0x24, 0x32, 0x49};

std::string demoArgs(const TempDir& dir, const std::string& extra) {
    return fmt::format("--assets '{0}' --scene scenes/Demo.json --data-dir '{1}' --fps 60 --seed 1 {2}",
                       kAssets, (dir.path() / "data").string(), extra);
}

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

    // The sky above the horizon is the clear colour; the cube at the centre is not, and it is red.
    EXPECT_TRUE(near(png.at(270, 150), kClear, 3));
    const Png::Pixel centre = png.at(270, 480);
    EXPECT_FALSE(near(centre, kClear, 30));
    EXPECT_GT(centre.r, 120);
    EXPECT_GT(centre.r, centre.g + 60);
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
        auto yellow = [](Png::Pixel p) { return p.r > 200 && p.g > 180 && p.b < 150; };
        const int label = png.count(70, 710, 470, 770, yellow);
        if (c.hits)
            EXPECT_GT(label, 300);
        else
            EXPECT_EQ(label, 0);
    }
}

TEST(Window, FiveThousandSimilarMeshesTakeFewDrawCalls) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": ["scenes/Field"]})");
    dir.write("materials/Hair.json", R"({"type": "Material", "fields": {"color": "#C9A66B"}})");
    std::string objects =
        R"({"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 40, -30], "rotation": [50, 0, 0],)"
        R"( "components": [{"type": "Camera", "id": 2, "fields": {"clearFlags": 2}}]},)"
        R"({"id": 3, "name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "id": 4}]})";
    int id = 10;
    for (int i = 0; i < 5000; ++i, id += 3)
        objects += fmt::format(
            R"(,{{"id": {0}, "name": "Tuft", "position": [{1}, 0, {2}], "scale": [0.4, 0.8, 0.4], "components": [)"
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
    int most = -1, renderers = -1;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "draw calls per frame (at most %d), %d renderers", &most,
                          &renderers),
              2)
        << run.output;
    EXPECT_LE(most, 50) << run.output;
    EXPECT_EQ(renderers, 5000) << run.output;  // every tuft drawn
    std::printf("%s", run.output.c_str());
}

TEST(Window, BadSceneOrOptionsExitWithAMessage) {
    TempDir dir;
    PlayerRun run =
        runPlayer(fmt::format("--assets '{0}' --data-dir '{1}' --scene scenes/Nowhere.json --frames 2",
                              kAssets, (dir.path() / "data").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("scenes/Nowhere.json"), std::string::npos) << run.output;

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
}

}  // namespace

// Level 1 in the window, played by the bot through the window's input path: the start view, a
// moment of play and the finish view. The level is laid out for the 540 x 960 window: the coin
// counter panel at the top centre, the play camera above and behind the vehicle (which sits near
// the screen centre), the success banner (#2F8F6B) above the centre and the next button (#F29C38)
// below it.
TEST(Window, TheBotPlaysLevelOneFromTheStartViewToTheFinishView) {
    TempDir dir;
    const auto start = dir.path() / "start.png", play = dir.path() / "play.png", finish = dir.path() / "finish.png";
    const PlayerRun run = runPlayer(fmt::format(
        "--assets '{0}' --data-dir '{1}' --fps 60 --seed 1 --autoplay --levels 1 --frames 60000 "
        "--screenshot-at 60:'{2}' --screenshot-at 1500:'{3}' --screenshot-cleared '{4}'",
        kAssets, (dir.path() / "data").string(), start.string(), play.string(), finish.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[Autoplay] level 1 cleared"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[LevelManager::LoadNextLevel] Level 2"), std::string::npos);

    auto skin = [](Png::Pixel p) { return p.r > 200 && p.g > 150 && p.b > 110 && p.r > p.b + 40; };
    auto water = [](Png::Pixel p) { return p.b > 180 && p.b > p.r + 60; };
    auto yellow = [](Png::Pixel p) { return p.r > 200 && p.g > 160 && p.b < 90; };
    auto hair = [](Png::Pixel p) { return p.r < 110 && p.g < 80 && p.b < 60; };
    auto counterPanel = [](Png::Pixel p) { return p.r < 90 && p.b > p.r + 20; };

    // The start view overlooks the body in the water; the counter is up.
    const Png a = loadPng(start);
    ASSERT_EQ(a.width, 540);
    EXPECT_GT(a.count(0, 100, 540, 570, skin), 100000);
    EXPECT_GT(a.count(0, 600, 540, 960, water), 100000);
    EXPECT_GT(a.count(240, 25, 300, 65, counterPanel), 500);

    // Play: the vehicle is big on the screen near the centre, with hair blocks on it.
    const Png b = loadPng(play);
    EXPECT_GT(b.count(120, 300, 420, 700, yellow), 1500);
    EXPECT_GT(b.count(120, 300, 420, 700, hair), 300);
    EXPECT_GT(b.count(240, 25, 300, 65, counterPanel), 300);

    // Finish: the overview again, the success banner and the next button.
    const Png c = loadPng(finish);
    EXPECT_TRUE(near(c.at(60, 290), Png::Pixel{0x2F, 0x8F, 0x6B}, 12));
    EXPECT_TRUE(near(c.at(180, 630), Png::Pixel{0xF2, 0x9C, 0x38}, 20)) << c.at(180, 630).r << "," << c.at(180, 630).g;
    EXPECT_GT(c.count(0, 100, 540, 270, skin), 20000);
}
