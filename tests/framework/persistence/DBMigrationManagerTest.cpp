/*
 * Checks how saved JSON is brought up to date by a chain of versioned steps held as components on
 * a template object. The runner's cycle is setVersionPrefab, then initialize with the saved
 * version, which instantiates the template and selects the newer steps in order, then migrate once
 * per file, then release, which destroys the instance. The test steps leave a trail in the JSON,
 * so one string shows which steps ran and in what order. BaseMigration's name parsing, number
 * conversion and ordering are tested on their own at the end.
 */
#include "framework/persistence/DBMigrationManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace migration_test {

using Telvo::BaseMigration;
using Telvo::DBMigrationManager;

// Test-only steps: each appends its version to the "trail" member.
std::string appendTrail(const std::string& json, const char* step) {
    engine::Value doc = engine::json::parse(json);
    // The trail is missing before the first step, so a null result counts as empty text. With
    // "101;" present, step 102 gives "101;102;". The joined string is a new one, complete before
    // set() changes the document that trail points into.
    const engine::Value* trail = doc.find("trail");
    doc.set("trail", (trail ? trail->asString() : std::string()) + step + ";");
    return engine::json::write(doc);
}
struct V099 : BaseMigration {
    std::string migration(const std::string& json, std::string_view) override {
        return appendTrail(json, "099");
    }
};
struct V101 : BaseMigration {
    std::string migration(const std::string& json, std::string_view) override {
        return appendTrail(json, "101");
    }
};
struct V102 : BaseMigration {
    std::string migration(const std::string& json, std::string_view fileName) override {
        // Fails for one file name only, so the same runner can be shown to work for another file
        // afterwards.
        if (fileName == "Poisoned") throw std::runtime_error("V102 cannot read this file");
        return appendTrail(json, "102");
    }
};
struct Unnamed : BaseMigration {};  // not a version name
struct V : BaseMigration {};        // nothing left once the V is removed
// The template JSON names its components by these type names, so each step has to be registered to
// be created from it.
ENGINE_TYPE(V099, Telvo::BaseMigration)
ENGINE_TYPE(V101, Telvo::BaseMigration)
ENGINE_TYPE(V102, Telvo::BaseMigration)
ENGINE_TYPE(Unnamed, Telvo::BaseMigration)
ENGINE_TYPE(V, Telvo::BaseMigration)

class DBMigrationManagerTest : public ::testing::Test {
protected:
    DBMigrationManagerTest() {
        // The steps are listed out of version order and mixed with two unusable names, so a
        // correct order in the results cannot come from the template itself.
        assets.write("templates/Migrations.json", R"({"objects":[{"id":1,"name":"Migrations","components":[
            {"type":"V101"},{"type":"Unnamed"},{"type":"V099"},{"type":"V"},{"type":"V102"}]}]})");
        assets.write("templates/NoSteps.json", R"({"objects":[{"id":1,"name":"NoSteps"}]})");
        engine::RuntimeOptions o;
        o.assetsDir = assets.path();
        o.dataDir = data.path();
        rt = std::make_unique<engine::Runtime>(o);
        // The scene comes first so that the runner becomes its one root object; the rootCount
        // checks depend on that.
        rt->createScene("Bootstrap");
        runner = &engine::createObject("Runner").addComponent<DBMigrationManager>();
        runner->setVersionPrefab(engine::Resources::loadTemplate("templates/Migrations"));
    }
    // Keeps the runner's order, so comparing with a literal list checks the sorting as well as the
    // selection.
    std::vector<std::string> selected() const {
        std::vector<std::string> out;
        for (const auto& s : runner->versionMigrationList()) out.emplace_back(s->typeName());
        return out;
    }

    // Members are destroyed in reverse order, so the runtime goes before the folders it was given.
    testing_support::TempDir assets, data;
    std::unique_ptr<engine::Runtime> rt;
    DBMigrationManager* runner = nullptr;
};

// Short versions are padded with zeros on the right (7 becomes 700, 99 becomes 990) and longer
// ones lose their tail (12345 becomes 123). Zero stays zero, which places it before every step.
// The last row is the largest int.
TEST(BringThreeDigitsVersionTest, PadsShortVersionsAndKeepsTheFirstThreeDigits) {
    const std::pair<int, int> cases[] = {{0, 0},         {1, 100},         {7, 700},      {99, 990},
                                         {12345, 123},   {100500, 100},    {101005, 101}, {999999, 999},
                                         {1234567, 123}, {2147483647, 214}};
    for (auto [version, major] : cases) EXPECT_EQ(Telvo::bringThreeDigitsVersion(version), major) << version;
}

TEST_F(DBMigrationManagerTest, SelectsStepsNewerThanTheSavedMajorVersionInVersionOrder) {
    engine::LogCapture log;
    // 100500 reduces to major 100, so V099 (99) is left out while V101 and V102 are selected.
    runner->initialize(100500);
    EXPECT_EQ(selected(), (std::vector<std::string>{"V101", "V102"}));
    // Names that are not V and digits are reported and skipped, the others still selected.
    EXPECT_EQ(log.countContaining("'Unnamed' is not a migration step name"), 1);
    EXPECT_EQ(log.countContaining("'V' is not a migration step name"), 1);

    // Drops the messages from initialize, because the list below must match the log exactly.
    log.clear();
    // Each step receives the previous step's output, which is why the trail grows.
    EXPECT_EQ(runner->migrate(R"({"level":2})", "DataSO"), R"({"level":2,"trail":"101;102;"})");
    const std::string migrated = "[DBMigrationManager::migrate] Migrated to Version: ";
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               R"([DBMigrationManager::migrate] Original Data: '{"level":2}')",
                               migrated + R"('V101' Filename: 'DataSO' Json: {"level":2,"trail":"101;"})",
                               migrated + R"('V102' Filename: 'DataSO' Json: {"level":2,"trail":"101;102;"})",
                           }));
    // A failing step ends the chain for its file only.
    EXPECT_THROW((void)runner->migrate("{}", "Poisoned"), std::runtime_error);
    EXPECT_EQ(runner->migrate("{}", "HairData"), R"({"trail":"101;102;"})");

    runner->initialize(7);  // major 700: nothing newer
    // initialize was called again without a release, so an empty selection also shows that the
    // earlier steps were dropped.
    EXPECT_TRUE(selected().empty());
    runner->initialize(0);  // major 0: every step, in version order
    EXPECT_EQ(selected(), (std::vector<std::string>{"V099", "V101", "V102"}));
    runner->release();
}

TEST_F(DBMigrationManagerTest, WithoutStepsTheTextComesBackUnchangedAndOnlyTheInputIsLogged) {
    runner->setVersionPrefab(engine::Resources::loadTemplate("templates/NoSteps"));
    runner->initialize(100);
    // Capture starts after initialize, so the exact comparison sees only what migrate logs.
    engine::LogCapture log;
    EXPECT_EQ(runner->migrate(R"({"a":[1,2]})", "DataSO"), R"({"a":[1,2]})");
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{R"([DBMigrationManager::migrate] Original Data: '{"a":[1,2]}')"}));
}

TEST_F(DBMigrationManagerTest, ReleaseDestroysTheInstanceAndTheNextRunBuildsAFreshOne) {
    runner->initialize(100500);
    engine::SceneObject* first = runner->runtimeGeneratedVersionPrefab();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Migrations(Clone)");
    EXPECT_EQ(first->scene(), rt->activeScene());
    // A Ref turns false once its object is destroyed, so it can be tested after release, when the
    // raw pointer first must no longer be used.
    engine::Ref<engine::SceneObject> firstRef(first);
    engine::Ref<BaseMigration> step = runner->versionMigrationList().front();
    // A step's toString gives the name of the object it sits on, not its type name.
    EXPECT_EQ(step->toString(), "Migrations(Clone)");

    engine::LogCapture log;
    runner->release();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"[DBMigrationManager::release] Released."}));
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(step);
    EXPECT_TRUE(runner->versionMigrationList().empty());
    EXPECT_EQ(runner->runtimeGeneratedVersionPrefab(), nullptr);

    runner->initialize(100500);
    ASSERT_NE(runner->runtimeGeneratedVersionPrefab(), nullptr);
    EXPECT_EQ(selected(), (std::vector<std::string>{"V101", "V102"}));
    // A second initialize without release does not leave the earlier instance behind.
    engine::Ref<engine::SceneObject> second(runner->runtimeGeneratedVersionPrefab());
    runner->initialize(100500);
    EXPECT_FALSE(second);
    EXPECT_EQ(rt->activeScene()->rootCount(), 2);  // the runner and one instance
    runner->release();
    EXPECT_EQ(rt->activeScene()->rootCount(), 1);
}

TEST_F(DBMigrationManagerTest, WithoutATemplateInitializeRaises) {
    // Setting null is accepted; the refusal comes from initialize.
    runner->setVersionPrefab(nullptr);
    EXPECT_THROW(runner->initialize(100), std::logic_error);
}

TEST(BaseMigrationTest, VersionNumbersOrderingAndNumbers) {
    EXPECT_EQ(BaseMigration::versionOf("V101"), 101);
    EXPECT_EQ(BaseMigration::versionOf("v1v02"), 102);  // upper-cased, every V removed
    // Leading zeros are dropped and the digits are read as decimal, so V000099 and V099 are the
    // same version.
    EXPECT_EQ(BaseMigration::versionOf("V000099"), 99);
    // Signs, spaces and other leftovers are refused, not skipped. The long number does not fit an
    // int and must raise invalid_argument as well, where std::stoi would raise out_of_range.
    for (const char* bad : {"", "V", "Vx1", "V-5", "V 1", "V99999999999", "Migration"})
        EXPECT_THROW((void)BaseMigration::versionOf(bad), std::invalid_argument) << bad;

    EXPECT_EQ(BaseMigration::toDouble(engine::Value(3)), 3.0);
    EXPECT_EQ(BaseMigration::toDouble(engine::Value(0.25)), 0.25);
    EXPECT_EQ(BaseMigration::toDouble(engine::Value("12.5")), 12.5);
    EXPECT_EQ(BaseMigration::toDouble(engine::Value("-4e2")), -400.0);
    // The whole text has to be a number, so "12x" is not read as 12. Booleans and null are refused
    // rather than turned into 1 or 0.
    for (const engine::Value& bad :
         {engine::Value("12x"), engine::Value(""), engine::Value(true), engine::Value()})
        EXPECT_THROW((void)BaseMigration::toDouble(bad), std::invalid_argument);
}

TEST(BaseMigrationTest, TheBaseStepIsNotImplementedAndStepsCompareByVersion) {
    // createObject needs a live runtime, and this test does not use the fixture that provides one.
    engine::Runtime rt;
    auto& obj = engine::createObject("Steps");
    auto& v101 = obj.addComponent<V101>();
    auto& v099 = obj.addComponent<V099>();
    auto& v102 = obj.addComponent<V102>();
    // A negative result means the left step is older: 99 against 101.
    EXPECT_LT(v099.compareTo(v101), 0);
    EXPECT_GT(v101.compareTo(v099), 0);
    EXPECT_EQ(v101.compareTo(v101), 0);
    EXPECT_LT(v101.compareTo(v102), 0);
    // Unnamed does not override migration, so the call reaches the base, whose message must still
    // name the concrete type.
    auto& unnamed = obj.addComponent<Unnamed>();
    try {
        (void)unnamed.migration("{}", "DataSO");
        FAIL() << "the base step migrated";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "[BaseMigration::migration] not implemented by Unnamed");
    }
}

}  // namespace migration_test
