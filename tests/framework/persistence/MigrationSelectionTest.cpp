// An upgrade runs the steps after the saved version and never the one that produced it: a file
// saved at version 202 has already been through V202.
#include "framework/persistence/DBMigrationManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace migration_selection_test {

using Telvo::BaseMigration;

// Each step adds its version to the "ran" member.
std::string mark(const std::string& json, const char* version) {
    engine::Value doc = engine::json::parse(json);
    const engine::Value* ran = doc.find("ran");
    doc.set("ran", (ran ? ran->asString() : std::string()) + version + ";");
    return engine::json::write(doc);
}
struct V201 : BaseMigration {
    std::string migration(const std::string& json, std::string_view) override { return mark(json, "201"); }
};
struct V202 : BaseMigration {
    std::string migration(const std::string& json, std::string_view) override { return mark(json, "202"); }
};
struct V203 : BaseMigration {
    std::string migration(const std::string& json, std::string_view) override { return mark(json, "203"); }
};
ENGINE_TYPE(V201, Telvo::BaseMigration)
ENGINE_TYPE(V202, Telvo::BaseMigration)
ENGINE_TYPE(V203, Telvo::BaseMigration)

TEST(MigrationSelectionTest, OnlyStepsNewerThanTheSavedVersionRun) {
    testing_support::TempDir assets, data;
    assets.write("templates/Steps.json", R"({"objects":[{"id":1,"name":"Steps","components":[
        {"type":"V203"},{"type":"V201"},{"type":"V202"}]}]})");
    engine::RuntimeOptions o;
    o.assetsDir = assets.path();
    o.dataDir = data.path();
    engine::Runtime rt(o);
    rt.createScene("Bootstrap");
    auto& runner = engine::createObject("Runner").addComponent<Telvo::DBMigrationManager>();
    runner.setVersionPrefab(engine::Resources::loadTemplate("templates/Steps"));

    struct Case {
        int saved;
        const char* ran;
    };
    const Case cases[] = {
        {200999, "201;202;203;"},  // major 200
        {201000, "202;203;"},      // saved by 201: V201 already ran
        {202, "203;"},             // major 202 (202000)
        {202999, "203;"},
        {203000, nullptr},  // up to date: nothing runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        runner.initialize(c.saved);
        const std::string out = runner.migrate(R"({"level":1})", "DataSO");
        if (c.ran)
            EXPECT_EQ(out, std::string(R"({"level":1,"ran":")") + c.ran + R"("})");
        else
            EXPECT_EQ(out, R"({"level":1})");
        runner.release();
    }
}

}  // namespace migration_selection_test
