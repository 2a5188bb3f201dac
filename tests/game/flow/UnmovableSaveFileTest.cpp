// A save file that cannot be read and cannot be moved aside either is the only copy of what the
// player had: the store leaves it exactly as it is for the rest of the run.
#include "game/flow/Database.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/SaveFileFormat.h"
#include "game/flow/DataSO.h"
#include "tests/support/TestSupport.h"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace unmovable_save_test {

namespace fs = std::filesystem;
using Telvo::SaveFileFormat;

struct PurseData : Telvo::BaseScriptableObject {
    int coin = 0;
    void reset() override { coin = 10; }
    static void reflect(engine::TypeBuilder<PurseData>& t) { t.field("coin", &PurseData::coin); }
};
ENGINE_TYPE(PurseData, Telvo::BaseScriptableObject)

TEST(UnmovableSaveFileTest, AnUnreadableFileThatCannotBeKeptAsideIsNeverOverwritten) {
    testing_support::TempDir assets, data;
    const fs::path folder = data.path() / "savedata";
    data.write("savedata/DataSO_0.sdata", SaveFileFormat::encode(R"({"level":4,"version":0})"));
    const std::string damaged = "not a save file at all";
    data.write("savedata/PurseData_1.sdata", damaged);
    // Every name the store would move it to is taken.
    for (int n = 1; n <= 1000; ++n) data.write("savedata/PurseData_1.sdata.corrupt-" + std::to_string(n), "");

    engine::LogCapture log;
    engine::RuntimeOptions o;
    o.assetsDir = assets.path();
    o.dataDir = data.path();
    engine::Runtime rt(o);
    rt.createScene("Bootstrap");
    auto& main = engine::Resources::create<DataSO>("data/DataSO");
    auto& purse = engine::Resources::create<PurseData>("data/PurseData");
    purse.coin = 3;
    auto& obj = engine::createObject("Database");
    obj.setActive(false);
    auto& db = obj.addComponent<Database>();
    db.setSaveData({&main, &purse});
    obj.setActive(true);

    ASSERT_EQ(log.countContaining("could not be kept aside"), 1) << fmt::format("{}", fmt::join(log.texts(), "\n"));
    EXPECT_EQ(main.level, 4);
    EXPECT_EQ(purse.coin, 3);  // keeps its values; not reset either

    purse.coin = 99;
    main.level = 5;
    db.saveGame();
    rt.quit();
    EXPECT_EQ(testing_support::readFile(folder / "PurseData_1.sdata"), damaged);
    EXPECT_NE(SaveFileFormat::readFile(folder / "DataSO_0.sdata").find(R"("level":5)"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "PurseData_1.sdata.corrupt-1001"));
}

}  // namespace unmovable_save_test
