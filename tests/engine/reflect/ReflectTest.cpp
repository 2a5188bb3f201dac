/*
 * Declares a small family of reflected types and drives them through the type registry, the JSON
 * field reader and writer, and access by name. A type lists its fields in a static reflect
 * function, and the ENGINE macros tie it to its name and base. Thing derives from BaseThing and
 * holds one field of each kind under test, so a single object covers numbers, enums, vectors,
 * colours, lists, nested structs and references.
 */
#include "engine/core/Runtime.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace reflect_test {

// Its values are listed in the macro below, which is what lets the reader refuse a number such as
// 1000 and name the enum in the error.
enum class Mode { A = 0, B = 1 };
ENGINE_ENUM(Mode, Mode::A, Mode::B)
enum class Loose : std::uint8_t { X = 0 };  // not listed: any value of its underlying type

// A plain struct, not a component; it is reflected so that lists of it can be read and written
// element by element.
struct Entry {
    int id = 0;
    std::string label;
    static void reflect(TypeBuilder<Entry>& t) { t.field("id", &Entry::id).field("label", &Entry::label); }
};
ENGINE_STRUCT(Entry)

struct BaseThing : Component {
    int level = 1;
    static void reflect(TypeBuilder<BaseThing>& t) { t.field("level", &BaseThing::level); }
};
// The second argument names the base, through which a derived type's field list starts with the
// inherited fields.
ENGINE_TYPE(BaseThing, engine::Component)

struct Thing : BaseThing {
    float speed = 0.1f;
    bool on = true;
    Mode mode = Mode::A;
    Vector3 where{1, 2, 3};
    Color tint = Color::red();
    std::vector<int> ids;
    std::vector<Entry> entries;
    Ref<SceneObject> target;
    std::int64_t big = 0;
    Loose loose = Loose::X;
    // Only members named here are reflected, and the order of the calls is the order in which they
    // are listed. The base's field is not repeated.
    static void reflect(TypeBuilder<Thing>& t) {
        t.field("speed", &Thing::speed)
            .field("on", &Thing::on)
            .field("mode", &Thing::mode)
            .field("where", &Thing::where)
            .field("tint", &Thing::tint)
            .field("ids", &Thing::ids)
            .field("entries", &Thing::entries)
            .field("target", &Thing::target)
            .field("big", &Thing::big)
            .field("loose", &Thing::loose);
    }
};
ENGINE_TYPE(Thing, BaseThing)

using ReflectTest = testing_support::RuntimeTest;

TEST_F(ReflectTest, FieldsAreListedBaseFirstInDeclarationOrder) {
    const TypeInfo* info = TypeRegistry::instance().find("Thing");
    ASSERT_NE(info, nullptr);
    std::vector<std::string> names;
    for (auto* f : info->fields()) names.push_back(f->name);
    // "level" comes from BaseThing and so stands before Thing's own fields.
    EXPECT_EQ(names, (std::vector<std::string>{"level", "speed", "on", "mode", "where", "tint", "ids",
                                               "entries", "target", "big", "loose"}));
    auto& t = createObject("o").addComponent<Thing>();
    EXPECT_EQ(t.typeName(), "Thing");
}

TEST_F(ReflectTest, JsonRoundTripKeepsEveryValue) {
    auto& a = createObject("a").addComponent<Thing>();
    a.level = 7;
    a.speed = 0.3f;
    a.on = false;
    a.mode = Mode::B;
    a.ids = {3, 1, 2};
    a.entries = {{1, "x"}, {2, "y"}};
    // Too large for 32 bits, so a narrowing step on the way would change it.
    a.big = 1234567890123LL;
    const std::string text = json::write(writeFields(a));
    EXPECT_EQ(text.find(' '), std::string::npos);
    auto& b = createObject("b").addComponent<Thing>();
    readFields(b, json::parse(text));
    EXPECT_EQ(b.level, 7);
    EXPECT_EQ(b.speed, 0.3f);
    EXPECT_FALSE(b.on);
    EXPECT_EQ(b.mode, Mode::B);
    EXPECT_EQ(b.ids, a.ids);
    ASSERT_EQ(b.entries.size(), 2u);
    EXPECT_EQ(b.entries[1].label, "y");
    EXPECT_EQ(b.big, 1234567890123LL);
    // Writing the copy again also compares the fields that are not checked one by one above, such
    // as the colour and the empty reference.
    EXPECT_EQ(json::write(writeFields(b)), text);
}

TEST_F(ReflectTest, ReadingOverwritesPresentKeepsMissingIgnoresUnknown) {
    auto& t = createObject("o").addComponent<Thing>();
    // Differs from the default of 0.1, so a reader that reset missing fields would be noticed.
    t.speed = 5;
    readFields(t, json::parse(R"({"level":3,"nope":1})"));
    EXPECT_EQ(t.level, 3);
    EXPECT_EQ(t.speed, 5);
}

TEST_F(ReflectTest, WrongTypesNameTheField) {
    auto& t = createObject("o").addComponent<Thing>();
    struct Case {
        const char* json;
        const char* fieldAndFault;
    };
    // Each text breaks one field and is paired with part of the expected message. The numbers lie
    // just or far outside their types: 256 is one past std::uint8_t, 99999999999 exceeds int, and
    // 1e39 exceeds the largest float, about 3.4e38. Errors inside a list name the outer field,
    // then the element, then the inner field.
    const Case cases[] = {
        {R"({"level":"x"})", "field 'level': expected an integer, found a text"},
        {R"({"on":1})", "field 'on': expected a boolean, found an integer"},
        {R"({"where":[1,2]})", "field 'where': expected an array of 3 numbers"},
        {R"({"level":1.5})", "field 'level': expected an integer"},
        {R"({"level":99999999999})", "field 'level': 99999999999 is out of range"},
        {R"({"entries":[{"id":"a"}]})", "field 'entries': element 0: field 'id'"},
        {R"({"target":{"$ref":4}})", "field 'target': reference to a missing object (id 4)"},
        {R"({"mode":1000})", "field 'mode': 1000 is not a value of Mode"},
        {R"({"mode":-1})", "field 'mode': -1 is not a value of Mode"},
        {R"({"mode":0.5})", "field 'mode': expected an integer (enumeration value)"},
        {R"({"loose":256})", "field 'loose': 256 is not a value of"},
        {R"({"speed":1e39})", "field 'speed': 1e+39 is out of range for a single-precision number"},
        {R"({"where":[0,-1e300,0]})", "field 'where': -1e+300 is out of range"},
    };
    for (const Case& c : cases) {
        try {
            readFields(t, json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fieldAndFault), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReflectTest, FieldAccessByName) {
    auto& t = createObject("o").addComponent<Thing>();
    setField(t, "level", Value(12));
    EXPECT_EQ(t.level, 12);
    EXPECT_EQ(getField(t, "level").asInt(), 12);
    // The value is the float 0.1f widened, which is not equal to the double 0.1.
    EXPECT_EQ(getField(t, "speed").asDouble(), static_cast<double>(0.1f));
    EXPECT_THROW(getField(t, "nothing"), FieldError);
    EXPECT_TRUE(hasField(t, "ids"));
}

TEST_F(ReflectTest, ComponentsAreMadeByName) {
    auto& o = createObject("o");
    Component& c = addComponentByName(o, "Thing");
    EXPECT_NE(dynamic_cast<Thing*>(&c), nullptr);
    // An unknown type name throws; no null component is returned.
    EXPECT_THROW(addComponentByName(o, "Nope"), FieldError);
}

}  // namespace reflect_test
