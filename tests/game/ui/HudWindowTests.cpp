// The economy's HUD and world texts in the desktop player's window: the economy demo scene is run
// for a few frames and its screenshot is checked for the coin counter and a pay point's price.

#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;

struct PlayerRun {
    int status = -1;
    std::string output;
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

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    // Pixels in [x0, x1) x [y0, y1) (from the top left) within `tolerance` of the colour.
    [[nodiscard]] int count(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) const {
        int hits = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                hits += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
            }
        return hits;
    }
};

Image load(const std::filesystem::path& file) {
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &img.width, &img.height, &channels, 4);
    if (!data) return img;
    img.rgba.assign(data, data + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    stbi_image_free(data);
    return img;
}

// The scene's layout on its 540 x 960 screen: the coin counter (yellow #FFD23F digits, starting
// balance 250) in a dark panel at the top centre, 20 px below the edge, 220 x 64; the pay point's
// price (magenta #FF3CF0, "120") in the world ahead of the vehicle, below the panel.
TEST(HudWindow, TheCoinCounterAndAWorldSpacePriceAreDrawn) {
    TempDir dir;
    const auto shot = dir.path() / "hud.png";
    const std::string assets = (std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets").string();
    const PlayerRun run = runPlayer(fmt::format(
        "--assets '{0}' --scene scenes/EconomyDemo.json --data-dir '{1}' --fps 60 --seed 1 --frames 30 --screenshot '{2}'",
        assets, (dir.path() / "data").string(), shot.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const Image img = load(shot);
    ASSERT_EQ(img.width, 540) << run.output;
    ASSERT_EQ(img.height, 960);

    // The counter's digits sit in the right part of the panel, beside the coin icon.
    EXPECT_GT(img.count(215, 28, 380, 80, 0xFF, 0xD2, 0x3F, 40), 150);
    EXPECT_EQ(img.count(0, 0, 150, 90, 0xFF, 0xD2, 0x3F, 40), 0);
    // The price is drawn in the world below the panel, and nowhere in the lower half.
    EXPECT_GT(img.count(150, 90, 390, 260, 0xFF, 0x3C, 0xF0, 50), 100);
    EXPECT_EQ(img.count(0, 480, 540, 960, 0xFF, 0x3C, 0xF0, 50), 0);
}

// With the mouse: the joystick drives the vehicle back into the upgrade building (the panel opens
// with its three rows), then a click on the blade row's buy button pays 50 of the 250 coins.
TEST(HudWindow, TheMouseDrivesIntoTheUpgradeBuildingAndBuysABladeLevel) {
    TempDir dir;
    const auto shot = dir.path() / "upgrade.png";
    const auto script = dir.write("drive.txt",
                                  "5 press left 270 560\n8 move 270 620\n12 move 270 680\n100 release left 270 680\n"
                                  "150 press left 428 352\n152 release left 428 352\n");
    const std::string assets = (std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets").string();
    const PlayerRun run = runPlayer(fmt::format(
        "--assets '{0}' --scene scenes/EconomyDemo.json --data-dir '{1}' --fps 60 --seed 1 --frames 180 "
        "--input-script '{2}' --log-clicks --screenshot '{3}'",
        assets, (dir.path() / "data").string(), script.string(), shot.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("button 'BladeRow' clicked"), std::string::npos) << run.output;
    const std::string prefs = testing_support::readFile(dir.path() / "data" / "prefs.json");
    EXPECT_NE(prefs.find("\"COIN_DATA\":200"), std::string::npos) << prefs;
    const Image img = load(shot);
    ASSERT_EQ(img.width, 540);
    // The blade row's slider shows one level of six in green (#7CD957), the other rows none.
    EXPECT_GT(img.count(50, 368, 100, 390, 0x7C, 0xD9, 0x57, 30), 300);
    EXPECT_EQ(img.count(50, 488, 350, 630, 0x7C, 0xD9, 0x57, 30), 0);
}

}  // namespace
