// The economy's HUD and world texts in the desktop player's window: the economy demo scene is run
// for a few frames and its screenshot is checked for the coin counter and a pay point's price.

#include "tests/app/desktop/PlayerRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace player_run;
using testing_support::TempDir;

// Pixels in [x0, x1) x [y0, y1) (from the top left) within `tolerance` of the colour.
int countNear(const Png& png, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) {
    return png.count(x0, y0, x1, y1, [&](Png::Pixel p) { return near(p, {r, g, b}, tolerance); });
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
    const Png img = loadPng(shot);
    ASSERT_EQ(img.width, 540) << run.output;
    ASSERT_EQ(img.height, 960);

    // The counter's digits sit in the right part of the panel, beside the coin icon.
    EXPECT_GT(countNear(img, 215, 28, 380, 80, 0xFF, 0xD2, 0x3F, 40), 150);
    EXPECT_EQ(countNear(img, 0, 0, 150, 90, 0xFF, 0xD2, 0x3F, 40), 0);
    // The price is drawn in the world below the panel, and nowhere in the lower half.
    EXPECT_GT(countNear(img, 150, 90, 390, 260, 0xFF, 0x3C, 0xF0, 50), 100);
    EXPECT_EQ(countNear(img, 0, 480, 540, 960, 0xFF, 0x3C, 0xF0, 50), 0);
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
    const Png img = loadPng(shot);
    ASSERT_EQ(img.width, 540);
    // The blade row's slider shows one level of six in green (#7CD957), the other rows none.
    EXPECT_GT(countNear(img, 50, 368, 100, 390, 0x7C, 0xD9, 0x57, 30), 300);
    EXPECT_EQ(countNear(img, 50, 488, 350, 630, 0x7C, 0xD9, 0x57, 30), 0);
}

}  // namespace
