#include "framework/persistence/BaseDataSO.h"

#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace scriptable_test {

struct Slot {
    int id = 0;
    float weight = 0;
    static void reflect(engine::TypeBuilder<Slot>& t) {
        t.field("id", &Slot::id).field("weight", &Slot::weight);
    }
};
ENGINE_STRUCT(Slot)

// A main asset with fields of its own on top of the framework's.
struct ProgressSO : Telvo::BaseDataSO {
    std::string label = "authored";
    std::vector<Slot> slots;
    static void reflect(engine::TypeBuilder<ProgressSO>& t) {
        t.field("label", &ProgressSO::label).field("slots", &ProgressSO::slots);
    }
};
ENGINE_TYPE(ProgressSO, Telvo::BaseDataSO)

using BaseScriptableObjectTest = testing_support::RuntimeTest;

TEST_F(BaseScriptableObjectTest, IndexerReadsAndWritesAnyFieldOfTheConcreteTypeByName) {
    ProgressSO so;
    Telvo::BaseScriptableObject& asset = so;  // the store only knows the base
    asset["level"] = 4;
    asset["label"] = "cut";
    asset["slots"] = engine::json::parse(R"([{"id":2,"weight":0.5}])");
    EXPECT_EQ(so.level, 4);
    EXPECT_EQ(so.label, "cut");
    ASSERT_EQ(so.slots.size(), 1u);
    EXPECT_EQ(so.slots[0].weight, 0.5f);
    const Telvo::BaseScriptableObject& view = so;
    EXPECT_EQ(view["level"].asInt(), 4);
    EXPECT_EQ(view["label"].asString(), "cut");
    EXPECT_EQ(engine::Value(asset["sound"]), engine::Value(false));

    const struct {
        const char* field;
        engine::Value value;
        const char* fault;
    } bad[] = {
        {"Level", engine::Value(1), "[BaseScriptableObject::set] ProgressSO has no field 'Level'"},
        {"level", engine::Value("high"), "[BaseScriptableObject::set] field 'level': expected an integer"},
        {"version", engine::Value(5000000000LL), "out of range"},
    };
    for (const auto& b : bad) {
        try {
            asset[b.field] = b.value;
            ADD_FAILURE() << b.field << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.fault), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW((void)view["missing"], std::runtime_error);
    EXPECT_EQ(so.level, 4);
}

TEST_F(BaseScriptableObjectTest, TextListsEveryFieldBaseFirstAndAppliesOnTopOfTheCurrentState) {
    ProgressSO so;
    so.reset();
    so.slots = {{1, 0.1f}};
    EXPECT_EQ(so.toText(),
              R"({"level":1,"version":0,"firstLaunchTime":0,"initialPlayTime":0,"disableAds":false,)"
              R"("disableHaptic":false,"sound":true,"label":"authored","slots":[{"id":1,"weight":0.1}]})");

    // Members in any order; absent ones keep their value, unknown ones are ignored.
    so.applyText(R"({"slots":[],"unknown":{"x":[1]},"level":9,"label":"read"})");
    EXPECT_EQ(so.level, 9);
    EXPECT_EQ(so.label, "read");
    EXPECT_TRUE(so.slots.empty());
    EXPECT_TRUE(so.sound);
    EXPECT_EQ(so.version, 0);
}

TEST_F(BaseScriptableObjectTest, TextThatCannotBeAppliedLeavesTheAssetExactlyAsItWas) {
    ProgressSO so;
    so.level = 3;
    so.slots = {{7, 1.5f}};
    const std::string before = so.toText();
    const struct {
        std::string text;
        const char* fault;
    } cases[] = {
        {R"({"level":8,"label":"half","sound":"yes"})", "field 'sound': expected a boolean"},
        {R"({"level":8,"slots":[{"id":1},{"id":"two"}]})", "element 1"},
        {R"([{"level":8}])", "not one JSON object"},
        {R"({"level":8)", "malformed JSON"},
        {"", "malformed JSON"},
        {std::string(100000, '['), "nested deeper than 64 levels"},
        {"{\"a\":" + std::string(65, '[') + std::string(65, ']') + "}", "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        try {
            so.applyText(c.text);
            ADD_FAILURE() << c.text.substr(0, 40) << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        EXPECT_EQ(so.toText(), before) << c.text.substr(0, 40);
    }
    // Brackets inside texts are not nesting.
    so.applyText("{\"label\":\"" + std::string(200, '[') + "\"}");
    EXPECT_EQ(so.label, std::string(200, '['));
}

}  // namespace scriptable_test
