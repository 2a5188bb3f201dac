/*
 * Checks that an asset can be read and written by field name and as JSON text through its
 * reflected fields, including those a derived type adds. ProgressSO and its Slot list supply a
 * text, a list and nested numbers beside the framework's own fields. The strict path (applyText)
 * must change nothing on a fault, the tolerant path (applyTextKeepingGoodFields) drops just the
 * members that do not fit, and toSaveText replaces values JSON cannot hold and reports each
 * replacement.
 */
#include "framework/persistence/BaseDataSO.h"

#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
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
    // A list is assigned whole, as a JSON array whose objects are converted to Slot.
    asset["slots"] = engine::json::parse(R"([{"id":2,"weight":0.5}])");
    EXPECT_EQ(so.level, 4);
    EXPECT_EQ(so.label, "cut");
    ASSERT_EQ(so.slots.size(), 1u);
    EXPECT_EQ(so.slots[0].weight, 0.5f);
    const Telvo::BaseScriptableObject& view = so;
    EXPECT_EQ(view["level"].asInt(), 4);
    EXPECT_EQ(view["label"].asString(), "cut");
    // On a non-const asset the indexer's result also accepts assignment, so it is converted to a
    // Value explicitly before comparing.
    EXPECT_EQ(engine::Value(asset["sound"]), engine::Value(false));

    // Names are case-sensitive, so "Level" is unknown although "level" exists. 5000000000 is an
    // integer but exceeds 2147483647, so it must be refused rather than wrapped.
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
            // ADD_FAILURE records the problem and lets the remaining rows run, where FAIL would
            // leave the test at once.
            ADD_FAILURE() << b.field << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.fault), std::string::npos) << e.what();
        }
    }
    // Reading an unknown name throws too, rather than giving a null value.
    EXPECT_THROW((void)view["missing"], std::runtime_error);
    EXPECT_EQ(so.level, 4);
}

TEST_F(BaseScriptableObjectTest, TextListsEveryFieldBaseFirstAndAppliesOnTopOfTheCurrentState) {
    ProgressSO so;
    // reset() supplies level 1 and sound true, which the expected text relies on; a newly built
    // asset has sound false.
    so.reset();
    // The float 0.1f must print as 0.1; widened to double first, it would print as
    // 0.10000000149011612.
    so.slots = {{1, 0.1f}};
    EXPECT_EQ(so.toText(),
              R"({"level":1,"version":0,"firstLaunchTime":0,"initialPlayTime":0,"disableAds":false,)"
              R"("disableHaptic":false,"sound":true,"label":"authored","slots":[{"id":1,"weight":0.1}]})");

    // Members in any order; absent ones keep their value, unknown ones are ignored.
    so.applyText(R"({"slots":[],"unknown":{"x":[1]},"level":9,"label":"read"})");
    EXPECT_EQ(so.level, 9);
    EXPECT_EQ(so.label, "read");
    // A list in the text replaces the current one instead of merging with it, so [] empties it.
    EXPECT_TRUE(so.slots.empty());
    EXPECT_TRUE(so.sound);
    EXPECT_EQ(so.version, 0);
}

TEST_F(BaseScriptableObjectTest, TextThatCannotBeAppliedLeavesTheAssetExactlyAsItWas) {
    ProgressSO so;
    so.level = 3;
    so.slots = {{7, 1.5f}};
    // The text form covers every reflected field, so comparing it before and after catches a
    // change in any of them.
    const std::string before = so.toText();
    // In the first row level and label are fine and come before the bad sound, so applying members
    // as they are read would leave level at 8. The second row does the same inside a list, where
    // element 0 fits and element 1 does not. The last row nests 65 arrays in one object, 66 levels
    // against a limit of 64. The row of 100000 open brackets must be stopped by that limit, before
    // recursion can exhaust the stack.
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

TEST_F(BaseScriptableObjectTest, KeepingGoodFieldsAppliesEveryMemberThatFitsAndRestoresTheOthers) {
    ProgressSO so;
    so.level = 3;
    so.slots = {{7, 1.5f}};
    const auto faults = so.applyTextKeepingGoodFields(
        R"({"level":"high","label":"kept","slots":[{"id":1},{"id":"two"}],"sound":false,"disableAds":7})");
    // One fault per refused member: level is text, slots has a bad second element, and disableAds
    // is a number.
    EXPECT_EQ(faults.size(), 3u);
    EXPECT_EQ(so.level, 3);
    EXPECT_EQ(so.label, "kept");
    ASSERT_EQ(so.slots.size(), 1u);  // a list that failed half-way is put back whole
    EXPECT_EQ(so.slots[0].id, 7);
    EXPECT_FALSE(so.sound);
    EXPECT_NE(faults[0].find("field 'level'"), std::string::npos) << faults[0];
    // Tolerance works per member; a text that is not an object still throws.
    EXPECT_THROW((void)so.applyTextKeepingGoodFields("[1]"), std::runtime_error);
}

TEST_F(BaseScriptableObjectTest, SaveTextHoldsWhatJsonCannotAndSaysWhere) {
    ProgressSO so;
    // 0xc3 opens a two-byte sequence but a space follows, and 0xff cannot occur in UTF-8, so the
    // label holds two separate bad bytes.
    so.label = "caf\xc3 \xff end";
    so.slots = {{1, std::numeric_limits<float>::infinity()},
                {2, -std::numeric_limits<float>::infinity()},
                {3, std::numeric_limits<float>::quiet_NaN()}};
    std::vector<std::string> changes;
    const std::string text = so.toSaveText(changes);
    // The label counts once despite its two bad bytes, and each of the three weights counts once:
    // 1 + 3 = 4.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_NE(changes[0].find("field 'label'"), std::string::npos) << changes[0];
    EXPECT_NE(changes[1].find("field 'slots'[0].weight: infinity cannot be saved, 3.4028235e+38"),
              std::string::npos)
        << changes[1];
    EXPECT_NE(changes[3].find("field 'slots'[2].weight: NaN cannot be saved, 0"), std::string::npos)
        << changes[3];
    ProgressSO back;
    ASSERT_NO_THROW(back.applyText(text));
    // Each bad byte became U+FFFD, which is ef bf bd in UTF-8.
    EXPECT_EQ(back.label, "caf\xef\xbf\xbd \xef\xbf\xbd end");
    EXPECT_EQ(back.slots[0].weight, std::numeric_limits<float>::max());
    EXPECT_EQ(back.slots[1].weight, -std::numeric_limits<float>::max());
    EXPECT_EQ(back.slots[2].weight, 0.0f);
    // Emptied here so the last check does not depend on whether toSaveText clears the list itself.
    changes.clear();
    so.label = "fine";
    so.slots.clear();
    (void)so.toSaveText(changes);
    EXPECT_TRUE(changes.empty());
}

}  // namespace scriptable_test
