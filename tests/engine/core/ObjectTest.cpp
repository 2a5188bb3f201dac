/*
 * Checks the identity and lifetime of engine objects: instance ids and lookup by id, references
 * that empty when their target is destroyed, type names, and the order of a scene's root objects.
 * Objects are made through the runtime and mostly removed with destroyImmediate, so the effect can
 * be checked without running a frame.
 */
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using ObjectTest = RuntimeTest;

TEST_F(ObjectTest, RuntimeObjectsGetDistinctNegativeIdsAndAreFoundById) {
    auto& a = createObject("a");
    auto& b = createObject("b");
    EXPECT_LT(a.instanceId(), 0);
    EXPECT_NE(a.instanceId(), b.instanceId());
    EXPECT_EQ(Object::findById(a.instanceId()), &a);
}

TEST_F(ObjectTest, StableIdIsTakenUnlessAnotherLiveObjectHoldsIt) {
    auto& a = createObject("a");
    auto& b = createObject("b");
    EXPECT_TRUE(a.assignStableId(4242));
    EXPECT_EQ(a.instanceId(), 4242);
    // Refused while a holds the id. Destroying a releases it, and the same call then succeeds.
    EXPECT_FALSE(b.assignStableId(4242));
    destroyImmediate(a);
    EXPECT_TRUE(b.assignStableId(4242));
}

TEST_F(ObjectTest, RefComparesAndEmptiesOnDestruction) {
    auto& a = createObject("a");
    Ref<SceneObject> r1(a), r2(&a), empty;
    EXPECT_TRUE(r1 == r2);
    EXPECT_FALSE(empty);
    // A reference converted to the base type follows the same object and empties together with the
    // original.
    Ref<Object> widened = r1;
    EXPECT_EQ(widened.get(), &a);
    destroyImmediate(a);
    EXPECT_FALSE(r1);
    EXPECT_FALSE(widened);
    EXPECT_EQ(r1.get(), nullptr);
}

TEST_F(ObjectTest, TypeNameIsTheUnqualifiedClassName) {
    auto& a = createObject("a");
    EXPECT_EQ(a.typeName(), "SceneObject");
    EXPECT_EQ(a.transform().typeName(), "Transform");
}

// Roots leave in any order (at once, at the end of the frame, by a new parent) and the rest keep
// their order, sibling indices and count; roots added afterwards come last.
TEST_F(ObjectTest, RootsLeavingInAnyOrderKeepTheOthersInOrder) {
    Scene& s = scene();
    // Indices and counts below are relative to this, so the test does not depend on how many roots
    // the scene already has.
    const int before = s.rootCount();
    std::vector<SceneObject*> made;
    for (int i = 0; i < 8; ++i) made.push_back(&s.createObject("r" + std::to_string(i)));
    destroyImmediate(made[0]);
    destroyImmediate(made[5]);
    destroy(made[3]);
    made[6]->transform().setParent(&made[7]->transform());
    // At this point the roots are r1, r2, r3, r4, r7; r3 still counts, as its destruction waits
    // for the end of the frame. Moving r1 to offset 3 gives r2, r3, r4, r1, r7. Then r3 and r2
    // leave and late is appended, which gives the expected r4, r1, r7, late.
    made[1]->transform().setSiblingIndex(before + 3);  // moved after r4
    frames(1);
    destroyImmediate(made[2]);
    SceneObject& late = s.createObject("late");
    std::vector<std::string> names;
    for (size_t i = static_cast<size_t>(before); i < s.rootObjects().size(); ++i) names.push_back(s.rootObjects()[i]->name());
    EXPECT_EQ(names, (std::vector<std::string>{"r4", "r1", "r7", "late"}));
    EXPECT_EQ(s.rootCount(), before + 4);
    EXPECT_EQ(made[7]->transform().siblingIndex(), before + 2);
    EXPECT_EQ(late.transform().siblingIndex(), before + 3);
    // Losing its parent makes r6 a root again, and it joins at the end rather than at its former
    // place.
    made[6]->transform().setParent(nullptr);
    EXPECT_EQ(s.rootObjects().back(), made[6]);
}

}  // namespace
