/*
 * Exercises BaseFactory through two small factories, one keyed by an enum with a toString and one
 * keyed by plain int. The prefab list is turned into a lookup table when the component is created,
 * so it has to be filled while the holder is still inactive. Lookups then go through
 * getFromDictionary, which throws for a key without a prefab and puts the key's text in the
 * message.
 */
#include "engine/core/Runtime.h"
#include "framework/core/BaseFactory.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using testing_support::RuntimeTest;

namespace factory_test {

enum class Fruit { Apple, Pear, Plum };
const char* toString(Fruit f) { return f == Fruit::Apple ? "Apple" : f == Fruit::Pear ? "Pear" : "Plum"; }

class FruitFactory : public Telvo::BaseFactory<FruitFactory, Fruit> {
public:
    // The lookup comes first, so a key without a prefab throws before any object is created. The
    // result is a new object named after the prefab, not the prefab itself.
    engine::SceneObject* getEntity(Fruit type) override {
        auto& made = engine::createObject(getFromDictionary(type)->name() + " copy");
        return &made;
    }
    void releaseEntity(engine::SceneObject* entity) override { engine::destroy(entity); }
    std::int32_t getCategory() override { return 3; }
};

// Hands out the prefab itself, so releasing has nothing to destroy.
class NumberFactory : public Telvo::BaseFactory<NumberFactory, int> {
public:
    engine::SceneObject* getEntity(int type) override { return getFromDictionary(type); }
    void releaseEntity(engine::SceneObject*) override {}
    std::int32_t getCategory() override { return 4; }
};

using BaseFactoryTest = RuntimeTest;

TEST_F(BaseFactoryTest, DictionaryIsBuiltAtCreationWithLaterEntriesWinning) {
    auto& apple = scene().createObject("Apple");
    auto& pear = scene().createObject("Pear");
    auto& betterPear = scene().createObject("BetterPear");
    auto& holder = scene().createObject("Factory");
    holder.setActive(false);  // authored fields are in place before the creation step
    auto& factory = holder.addComponent<FruitFactory>();
    // Pear is listed twice on purpose: the table keeps the later prefab, betterPear.
    factory.prefabs = {{&apple, Fruit::Apple}, {&pear, Fruit::Pear}, {&betterPear, Fruit::Pear}};
    holder.setActive(true);

    EXPECT_EQ(FruitFactory::instance(), &factory);
    EXPECT_EQ(factory.getFromDictionary(Fruit::Apple), &apple);
    EXPECT_EQ(factory.getFromDictionary(Fruit::Pear), &betterPear);
    EXPECT_EQ(factory.getEntity(Fruit::Apple)->name(), "Apple copy");
    try {
        (void)factory.getFromDictionary(Fruit::Plum);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Factory does not have prefab coupled with enum: Plum");
    }
}

TEST_F(BaseFactoryTest, KeysWithoutNamesReadAsNumbersAndSurplusCopiesRemoveThemselves) {
    auto& first = scene().createObject("A").addComponent<NumberFactory>();
    auto& holder = scene().createObject("B");
    // The returned reference is not kept, because this second copy takes itself off the object
    // again; first stays the instance.
    holder.addComponent<NumberFactory>();
    EXPECT_EQ(NumberFactory::instance(), &first);
    EXPECT_EQ(holder.getComponent<NumberFactory>(), nullptr);
    // No prefabs were given, so the lookup fails, and an int key is written as its digits.
    try {
        (void)first.getFromDictionary(12);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Factory does not have prefab coupled with enum: 12");
    }
}

}  // namespace factory_test
