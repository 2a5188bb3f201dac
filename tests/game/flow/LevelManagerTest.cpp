/*
 * Tests of the level flow, run against small builds that the fixture writes to a temporary folder
 * as JSON scenes and assets. A runtime opened on that folder is stepped by hand, so a test can
 * look at the state after a LevelManager call and again once the frame has ended, when the save
 * and the scene change are expected. Checks compare three views of the same change: the shared
 * assets in memory, the files in the data folder and the active scene's build index. The last test
 * needs no build and drives a LevelGenerator in a scene of its own.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Prefs.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/flow/DataSO.h"
#include "game/flow/Level.h"
#include "game/flow/LevelGenerator.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelSO.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/BaseScriptableObject.h"
#include "engine/core/Scene.h"
#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using testing_support::TempDir;

namespace level_manager_test {

// Stands in for the map pieces' saved data: the level change must set its first-start flag.
struct PieceFlags : Telvo::BaseScriptableObject {
    bool gameStartedFirstTime = false;
    static void reflect(engine::TypeBuilder<PieceFlags>& t) {
        t.field("gameStartedFirstTime", &PieceFlags::gameStartedFirstTime);
    }
};
ENGINE_TYPE(PieceFlags, Telvo::BaseScriptableObject)

// Stands in for the map-piece manager: names its own piece data, which the store does not list.
struct PieceOwner : engine::Component {
    // Filled from the scene JSON with data/OwnPieces. As that asset is not in the store's
    // _saveData, the tests can check its flag only in memory, not in a save file.
    engine::Ref<PieceFlags> pieceData;
    static void reflect(engine::TypeBuilder<PieceOwner>& t) { t.field("pieceData", &PieceOwner::pieceData); }
};
ENGINE_TYPE(PieceOwner, engine::Component)

// Records the build index of every scene in which it starts.
struct StartProbe : engine::Component {
    // Static, so the list outlives the scenes whose probes wrote to it. It also keeps entries from
    // earlier loads, so a test must clear it before the part it wants to observe.
    static inline std::vector<int> started;
    void start() override { started.push_back(sceneObject().scene()->buildIndex()); }
    static void reflect(engine::TypeBuilder<StartProbe>&) {}
};
ENGINE_TYPE(StartProbe, engine::Component)

// A build of `count` level scenes, each with the store (persistent after the first) and a
// LevelManager on the shared DataSO.
class LevelBuild : public ::testing::Test {
protected:
    // Files are numbered from 1 and build indices from 0, so level n is scenes/Ln at index n - 1.
    // With count 2 the list becomes "scenes/L1","scenes/L2", at indices 0 and 1.
    void makeBuild(int count) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += fmt::format("{0}\"scenes/L{1}\"", i ? "," : "", i + 1);
            // The scene body is a plain raw string, not a format string, so its braces need no
            // doubling. The order of _saveData matters: the tests read DataSO_0.sdata and
            // PieceFlags_1.sdata, named by position in that list.
            assets.write(fmt::format("scenes/L{0}.json", i + 1), R"({"objects":[
  {"id":1,"name":"Store","components":[{"type":"Dispatcher","id":2},
    {"type":"Database","id":3,"fields":{"_saveData":[{"$asset":"data/DataSO"},{"$asset":"data/PieceFlags"}]}}]},
  {"id":10,"name":"Level","components":[{"type":"LevelManager","id":11,"fields":{"_dataSO":{"$asset":"data/DataSO"},
      "pieceManager":{"$ref":31}}},
    {"type":"GameManager","id":12,"fields":{"_levelManager":{"$ref":11}}}]},
  {"id":20,"name":"Piece","components":[{"type":"StartProbe","id":21}]},
  {"id":30,"name":"Pieces","components":[{"type":"PieceOwner","id":31,"fields":{"pieceData":{"$asset":"data/OwnPieces"}}}]}
]})");
        }
        assets.write("build.json", "{\"scenes\":[" + list + "]}");
        assets.write("data/DataSO.json", R"({"type":"DataSO","fields":{"level":1}})");
        assets.write("data/PieceFlags.json", R"({"type":"PieceFlags","fields":{}})");
        assets.write("data/OwnPieces.json", R"({"type":"PieceFlags","fields":{}})");
        engine::RuntimeOptions o;
        o.assetsDir = assets.path();
        o.dataDir = data.path();
        rt = std::make_unique<engine::Runtime>(o);
    }
    // Starts scene `index` and runs its first frames.
    void open(int index) {
        // The steps are part of opening: a requested scene becomes active while frames run, not
        // inside the call that asks for it.
        engine::Scenes::load(index);
        rt->step(2, 1.0f / 60);
    }
    // These accessors rely on load() handing out the same object that the scene's components hold,
    // so a value written here is seen by the LevelManager. The cast is unchecked, so the path must
    // name an asset of exactly this type.
    PieceFlags& ownPieces() { return *static_cast<PieceFlags*>(engine::AssetDatabase::current().load("data/OwnPieces")); }
    PieceFlags& pieces() { return *static_cast<PieceFlags*>(engine::AssetDatabase::current().load("data/PieceFlags")); }
    DataSO& dataSO() { return *static_cast<DataSO*>(engine::AssetDatabase::current().load("data/DataSO")); }
    [[nodiscard]] int activeIndex() const { return engine::Scenes::activeScene()->buildIndex(); }
    [[nodiscard]] std::string savedMain() const {
        return testing_support::readFile(data.path() / "savedata" / "DataSO_0.sdata");
    }

    // Declared before the runtime because members are destroyed in reverse order: the runtime
    // shuts down while both folders still exist.
    TempDir assets, data;
    std::unique_ptr<engine::Runtime> rt;
};

TEST_F(LevelBuild, FinishingALevelSavesAdvancesAndWrapsAfterTheLast) {
    makeBuild(5);
    struct Case {
        int from;  // level being played
        int to;    // level saved and loaded next
    };
    // All cases run in one runtime, each starting from what the previous one left, so the level,
    // the flags and the preference are set again every time. The last case wraps: 5 of 5 goes to
    // level 1, index 0.
    for (const Case c : {Case{1, 2}, Case{2, 3}, Case{4, 5}, Case{5, 1}}) {
        SCOPED_TRACE(c.from);
        // Set before opening, so that the scene and the level agree: level 4 goes with index 3.
        dataSO().level = c.from;
        open(c.from - 1);
        ASSERT_EQ(activeIndex(), c.from - 1);
        // Cleared along with both flags, so that the values found below can only come from this
        // level change.
        engine::Prefs::setInt(LevelManager::kLevelResetKey, 0);
        pieces().gameStartedFirstTime = false;
        ownPieces().gameStartedFirstTime = false;
        engine::LogCapture log;
        LevelManager::instance()->LoadNextLevel();
        EXPECT_TRUE(pieces().gameStartedFirstTime);
        EXPECT_TRUE(ownPieces().gameStartedFirstTime);  // the piece manager's own data, on both branches
        EXPECT_EQ(dataSO().level, c.to);
        EXPECT_EQ(engine::Prefs::getInt(LevelManager::kLevelResetKey), 1);
        // Memory has already changed here, but the old scene is still active; the switch waits for
        // the step below.
        EXPECT_EQ(activeIndex(), c.from - 1);
        rt->step(1, 1.0f / 60);
        // Saved at the end of that frame, in one commit with "Level_Reset", before the load.
        EXPECT_NE(testing_support::readFile(data.path() / "savedata" / "PieceFlags_1.sdata").find("true"),
                  std::string::npos);
        // The comma in the pattern ends the number, so level 1 could not be matched by a saved 10.
        EXPECT_NE(savedMain().find(fmt::format("\"level\":{0},", c.to)), std::string::npos) << savedMain();
        EXPECT_NE(testing_support::readFile(data.path() / "prefs.json").find("\"Level_Reset\":1"), std::string::npos);
        EXPECT_EQ(activeIndex(), c.to - 1);
        if (c.to > c.from) EXPECT_FALSE(log.texts().empty());
        // The instance is fetched again because the manager used above belonged to the scene that
        // was left.
        EXPECT_EQ(LevelManager::instance()->level(), c.to);  // the new scene's manager
    }
}

TEST_F(LevelBuild, RetryReloadsTheLevelBeingPlayedFromItsStart) {
    makeBuild(5);
    open(2);
    dataSO().level = 3;  // after the first launch's reset
    // The index is 2 before and after a retry, so it cannot show that anything happened. The flag
    // and the preference, both cleared here, are what prove the restart.
    pieces().gameStartedFirstTime = false;
    engine::Prefs::setInt(LevelManager::kLevelResetKey, 0);
    LevelManager::instance()->RetryLevel();
    rt->step(1, 1.0f / 60);
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_EQ(dataSO().level, 3);
    EXPECT_TRUE(pieces().gameStartedFirstTime);
    EXPECT_EQ(engine::Prefs::getInt(LevelManager::kLevelResetKey), 1);
}

TEST_F(LevelBuild, StartSwitchesToTheSavedLevelsScene) {
    makeBuild(5);
    struct Case {
        // Values from 1 to 5 are kept, so 4 opens index 3. Both 9 and 0 lie outside that range and
        // end at level 1, index 0.
        int saved;
        int expectedIndex;
        int expectedLevel;
    };
    // 9 of 5 levels: a build that lost scenes; treated like finishing the last level.
    for (const Case c : {Case{1, 0, 1}, Case{4, 3, 4}, Case{9, 0, 1}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.saved);
        dataSO().level = c.saved;
        engine::LogCapture log;
        open(0);
        // Called again by hand after the opening frames. The count below still has to be exactly
        // one for a reset, so a second pass over an already corrected level must not report
        // another.
        LevelManager::instance()->initialize();
        rt->step(1, 1.0f / 60);
        EXPECT_EQ(activeIndex(), c.expectedIndex);
        EXPECT_EQ(dataSO().level, c.expectedLevel);
        // The reset is reported by the step that made it.
        const bool reset = c.saved < 1 || c.saved > 5;
        int fromStart = 0;
        for (const std::string& t : log.texts()) {
            // rfind with position 0 matches only at the start of the text, which makes this a
            // prefix test: start-up must not report itself as a finished level.
            EXPECT_EQ(t.rfind("[LevelManager::LoadNextLevel]", 0), std::string::npos) << t;
            fromStart += t == "[LevelManager::initialize] Level 1, from the start";
        }
        EXPECT_EQ(fromStart, reset ? 1 : 0);
    }
}

// A launch into the saved level 3 passes through scene 0 without starting its level there.
TEST_F(LevelBuild, ALaunchIntoASavedLevelDoesNotStartTheFirstScenesLevel) {
    makeBuild(5);
    open(0);
    dataSO().level = 3;
    LevelManager::instance()->LoadNextLevel();  // saves level 4 and leaves for scene 3
    rt->step(1, 1.0f / 60);
    dataSO().level = 3;
    // Puts level 3 back into the store after the change above had saved 4, so the load of scene 0
    // below meets a saved level whose scene is index 2.
    Telvo::BaseDatabase::instance()->saveGame();
    StartProbe::started.clear();
    engine::Scenes::load(0);  // the next launch's first scene
    rt->step(3, 1.0f / 60);
    EXPECT_EQ(activeIndex(), 2);
    // Had the first scene's objects started on the way through, the list would be {0, 2}.
    EXPECT_EQ(StartProbe::started, std::vector<int>{2});
}

TEST_F(LevelBuild, AOneSceneBuildNeverSwitchesAndAlwaysRestartsLevelOne) {
    makeBuild(1);
    open(0);
    dataSO().level = 3;
    LevelManager::instance()->initialize();
    // With a single scene a level above the scene count is left alone at start, unlike 9 of 5 in
    // the larger build. Only finishing the level brings it back to 1.
    EXPECT_EQ(dataSO().level, 3);
    EXPECT_THROW(LevelManager::instance()->nextLevel(), std::logic_error);  // no templates listed
    LevelManager::instance()->LoadNextLevel();
    EXPECT_EQ(dataSO().level, 1);
    EXPECT_EQ(engine::Prefs::getInt(LevelManager::kLevelResetKey), 1);
    rt->step(1, 1.0f / 60);
    EXPECT_EQ(activeIndex(), 0);
}

TEST_F(LevelBuild, TemplateProgressionCyclesWhileTheLevelKeepsRising) {
    makeBuild(1);
    for (const char* n : {"A", "B", "C"})
        assets.write(fmt::format("data/Level{0}.json", n), R"({"type":"LevelSO","fields":{}})");
    // This scene is not in build.json and is loaded from its text. It adds the _levels list that
    // the build's own scenes leave out, without which nextLevel() throws.
    assets.write("scenes/Cycle.json", R"({"objects":[
  {"id":1,"name":"Store","components":[{"type":"Dispatcher","id":2},
    {"type":"Database","id":3,"fields":{"_saveData":[{"$asset":"data/DataSO"}]}}]},
  {"id":10,"name":"Level","components":[{"type":"LevelManager","id":11,"fields":{"_dataSO":{"$asset":"data/DataSO"},
    "_levels":[{"$asset":"data/LevelA"},{"$asset":"data/LevelB"},{"$asset":"data/LevelC"}]}}]}
]})");
    engine::Scenes::loadFromText(testing_support::readFile(assets.path() / "scenes/Cycle.json"), "scenes/Cycle");
    rt->step(2, 1.0f / 60);
    LevelManager* lm = LevelManager::instance();
    ASSERT_NE(lm, nullptr);
    auto* a = static_cast<LevelSO*>(engine::AssetDatabase::current().load("data/LevelA"));
    auto* b = static_cast<LevelSO*>(engine::AssetDatabase::current().load("data/LevelB"));
    auto* c = static_cast<LevelSO*>(engine::AssetDatabase::current().load("data/LevelC"));
    EXPECT_EQ(lm->currentLevel(), a);
    dataSO().level = 1;
    // Starting from A, four calls give B, C, A, B: the template wraps after the third while the
    // level counts on through 2, 3, 4 and 5, which is i + 2.
    const std::vector<LevelSO*> expected{b, c, a, b};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lm->nextLevel(), expected[i]);
        EXPECT_EQ(lm->currentLevel(), expected[i]);
        EXPECT_EQ(dataSO().level, static_cast<int>(i) + 2);
    }
    // The save is written as the frame ends, so the file is read only after this step.
    rt->step(1, 1.0f / 60);
    EXPECT_NE(savedMain().find("\"level\":5,"), std::string::npos);
}

TEST(LevelGenerator, ReplacesTheLevelItMadeBefore) {
    TempDir assets, data;
    // The position is off the origin and the rotation is not zero, so the checks can tell that the
    // first is dropped and the second kept.
    assets.write("templates/LevelA.json",
                 R"({"objects":[{"id":1,"name":"LevelA","position":[4,0,2],"rotation":[0,90,0],"components":[{"type":"Level"}]}]})");
    assets.write("templates/Bare.json", R"({"objects":[{"id":1,"name":"Bare","components":[]}]})");
    engine::RuntimeOptions o;
    o.assetsDir = assets.path();
    o.dataDir = data.path();
    engine::Runtime rt(o);
    engine::Scene& scene = rt.createScene("Test");
    auto& gen = scene.createObject("Generator").addComponent<LevelGenerator>();
    rt.step(1, 1.0f / 60);

    LevelSO so;
    // Two refusals are covered: no prefab set at all, then a prefab whose root has no Level
    // component.
    EXPECT_THROW(gen.loadLevel(so), std::invalid_argument);
    so.levelPrefab.reset(engine::AssetDatabase::current().loadTemplate("templates/Bare"));
    EXPECT_THROW(gen.loadLevel(so), std::invalid_argument);

    so.levelPrefab.reset(engine::AssetDatabase::current().loadTemplate("templates/LevelA"));
    Level& first = gen.loadLevel(so);
    // Tracks the first level's lifetime. The plain reference must not be used once the object is
    // destroyed, whereas this one then tests false.
    engine::Ref<Level> firstRef(&first);
    Level& second = gen.loadLevel(so);
    // Both levels are still alive at this point, since the replaced one goes only at the end of
    // the frame, so the addresses cannot coincide through reuse.
    EXPECT_NE(&first, &second);
    // At the origin, turned as the template's root is.
    const engine::Transform& root = second.transform();
    EXPECT_NEAR(engine::math::distance(root.position(), engine::Vector3(0, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(root.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(gen.generatedLevel(), &second);
    EXPECT_EQ(gen.levelSO(), &so);
    rt.step(1, 1.0f / 60);
    EXPECT_FALSE(firstRef);  // destroyed at the end of the frame
    EXPECT_TRUE(gen.generatedLevel());
}

}  // namespace level_manager_test
