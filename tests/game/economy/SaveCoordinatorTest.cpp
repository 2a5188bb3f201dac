// When progress reaches the disk: at the end of the frame that changed it, no more often than the
// preference store's flush interval while changes go on, and at once when the game quits or goes
// to the background — always the coin balance together with the save files.

#include "game/flow/SaveCoordinator.h"

#include "engine/platform/Prefs.h"
#include "framework/core/TelvoExtensions.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/economy/CoinUpdate.h"
#include "game/economy/PieceData.h"
#include "game/flow/Events.h"
#include "tests/game/economy/EconomyWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace economy_test {
namespace {

class SaveCoordinatorTest : public EconomyWorld {
protected:
    SaveCoordinator& coordinator() { return rt->module<SaveCoordinator>(); }
    void earn(std::int32_t amount) {
        Telvo::Event<std::int32_t> e(Events::UPDATE_COIN, amount);
        Telvo::TelvoExtensions::dispatchEvent(*coins, e);
    }
    [[nodiscard]] std::string prefsFile() const { return testing_support::readFile(dataDir.path() / "prefs.json"); }
    [[nodiscard]] std::string piecesFile() const {
        return testing_support::readFile(Telvo::BaseDatabase::saveFolder() + "PieceData_1.sdata");
    }
};

TEST_F(SaveCoordinatorTest, AChangeIsCommittedAtTheFrameEndAndChangesEveryFrameAtMostOnceASecond) {
    launch(0);
    frames(120);  // the start-up's own commits are over
    const int before = coordinator().commits();
    earn(7);
    EXPECT_EQ(prefsFile().find("\"COIN_DATA\":7"), std::string::npos);  // not in the middle of a frame
    frames(1);
    EXPECT_NE(prefsFile().find("\"COIN_DATA\":7"), std::string::npos);
    EXPECT_EQ(coordinator().commits(), before + 1);

    for (int f = 0; f < 180; ++f) {  // a coin a frame for three seconds
        earn(1);
        frames(1);
    }
    EXPECT_EQ(coordinator().commits(), before + 1 + 3);
    frames(60);
    EXPECT_NE(prefsFile().find("\"COIN_DATA\":187"), std::string::npos);
}

TEST_F(SaveCoordinatorTest, QuittingAskingToQuitAndGoingToTheBackgroundCommitAtOnceFilesAndBalanceTogether) {
    struct Case {
        const char* how;
        void (*end)(engine::Runtime&);
    };
    const Case cases[] = {
        {"quit", [](engine::Runtime& r) { r.quit(); }},
        {"quit asked for (window closed, SIGTERM)", [](engine::Runtime& r) { r.requestQuit(), r.step(1); }},
        {"background", [](engine::Runtime& r) { r.setPaused(true); }},
    };
    std::int32_t balanceNow = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        launch(0);
        frames(120);
        earn(5);
        frames(1);  // committed: the next change waits out the interval
        earn(5);
        pieceData->parts.push_back(40 + balanceNow);
        SaveCoordinator::request();
        balanceNow += 10;
        c.end(*rt);
        EXPECT_NE(prefsFile().find("\"COIN_DATA\":" + std::to_string(balanceNow)), std::string::npos) << prefsFile();
        EXPECT_NE(piecesFile().find(std::to_string(40 + balanceNow - 10)), std::string::npos) << piecesFile();
    }
}

}  // namespace
}  // namespace economy_test
