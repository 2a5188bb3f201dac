/*
 * Checks the identity of runtime objects: their ids, lookup by id, references that empty on
 * destruction, and type names.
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

// An id can have one live holder at a time. While a holds 4242 the request of b is refused, and
// destroying a frees the id, so the same request then succeeds.
TEST_F(ObjectTest, StableIdIsTakenUnlessAnotherLiveObjectHoldsIt) {
    auto& a = createObject("a");
    auto& b = createObject("b");
    EXPECT_TRUE(a.assignStableId(4242));
    EXPECT_EQ(a.instanceId(), 4242);
    EXPECT_FALSE(b.assignStableId(4242));
    destroyImmediate(a);
    EXPECT_TRUE(b.assignStableId(4242));
}

TEST_F(ObjectTest, RefComparesAndEmptiesOnDestruction) {
    auto& a = createObject("a");
    Ref<SceneObject> r1(a), r2(&a), empty;
    EXPECT_TRUE(r1 == r2);
    EXPECT_FALSE(empty);
    // A Ref to a base type made from a narrower one follows the same object and empties together
    // with it.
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

}  // namespace
