/*
 * Exercises a pool that keeps free and used objects in groups keyed by a category and an entity
 * number. The fixture adds the pool to a scene and supplies generators that count what they build,
 * so a test can tell reuse from creation. Objects go from a generator to the used list, then
 * through release to the free list, where a later acquire finds them. Single and batch calls are
 * checked separately because they differ in whether a reused object is activated and prepared.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/core/IPooledObject.h"
#include "framework/core/ObjectPool.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Telvo::ObjectPool;
using testing_support::RuntimeTest;

namespace pool_test {

constexpr int kItems = 1;
constexpr int kCoin = 7;
constexpr int kGem = 8;

// Reports its group through two plain fields, which a generator can change before the pool first
// sees the object.
struct Pooled : engine::Component, Telvo::IPooledObject {
    int category = kItems;
    int entity = kCoin;
    int prepared = 0;
    std::int32_t categoryType() const override { return category; }
    std::int32_t entityType() const override { return entity; }
    // The pooled object is the parent of the object that carries this component.
    void release() override { ObjectPool::instance()->release(sceneObject().parent()); }
    // Counting the calls lets tests separate a reused object (1) from a new one or one handed out
    // untouched (0).
    void prepareForReuse() override { ++prepared; }
};

class ObjectPoolTest : public RuntimeTest {
protected:
    // The scene owns the pool component and the fixture keeps only a reference. Pooled objects
    // release themselves through the pool's static instance, so these tests rely on that being
    // this pool.
    ObjectPoolTest() : pool(scene().createObject("Pool").addComponent<ObjectPool>()) {}

    // A generator whose object carries its IPooledObject on a child.
    ObjectPool::Generator maker(const std::string& name, int entity = kCoin) {
        // The lambda captures the fixture to reach its scene and counter, so it must not outlive
        // the test.
        return [this, name, entity] {
            engine::SceneObject& o = scene().createObject(name);
            engine::SceneObject& body = scene().createObject("Body");
            body.transform().setParent(&o.transform());
            body.addComponent<Pooled>().entity = entity;
            ++made;
            return &o;
        };
    }
    // Passing true matters because a released object is inactive and must still be searched. The
    // result is dereferenced unchecked, so the object needs a Pooled on it or below it.
    static Pooled& pooled(engine::SceneObject* o) { return *o->getComponentInChildren<Pooled>(true); }

    ObjectPool& pool;
    int made = 0;
};

TEST_F(ObjectPoolTest, NewObjectsAreNumberedAcrossGroupsAndNotPrepared) {
    engine::SceneObject* coin = pool.acquire(kItems, kCoin, maker("Coin"));
    engine::SceneObject* gem = pool.acquire(kItems, kGem, maker("Gem", kGem));
    // One counter numbers objects of both groups, so the gem gets 1 although it is the first of
    // its own group.
    EXPECT_EQ(coin->name(), "Coin_0");
    EXPECT_EQ(gem->name(), "Gem_1");
    EXPECT_EQ(ObjectPool::entityCount(), 2u);
    EXPECT_TRUE(coin->activeSelf());
    EXPECT_EQ(pooled(coin).prepared, 0);
    EXPECT_EQ(pool.inUse(kItems, kCoin), (std::vector<engine::SceneObject*>{coin}));
}

TEST_F(ObjectPoolTest, ReleasedObjectIsReusedActiveAndPrepared) {
    engine::SceneObject* coin = pool.acquire(kItems, kCoin, maker("Coin"));
    pooled(coin).release();
    EXPECT_FALSE(coin->activeSelf());
    pool.release(coin);  // a second release changes nothing
    EXPECT_EQ(pool.available(kItems, kCoin), (std::vector<engine::SceneObject*>{coin}));
    EXPECT_TRUE(pool.inUse(kItems, kCoin).empty());

    EXPECT_EQ(pool.acquire(kItems, kCoin, maker("Coin")), coin);
    EXPECT_TRUE(coin->activeSelf());
    // Preparation happens on reuse only: the first acquire left the count at 0, the second raised
    // it to 1, and the generator ran just once.
    EXPECT_EQ(pooled(coin).prepared, 1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(coin->name(), "Coin_0");
}

TEST_F(ObjectPoolTest, BatchReleaseKeepsObjectsThatWereNeverAcquired) {
    auto make = maker("Coin");
    engine::SceneObject* stray1 = make();
    engine::SceneObject* stray2 = make();
    // Objects the pool never handed out are accepted and filed by the group they report. The
    // repeated stray1 is stored once, otherwise two later callers could receive the same object.
    pool.release({stray1, stray2, stray1});
    EXPECT_EQ(pool.available(kItems, kCoin), (std::vector<engine::SceneObject*>{stray1, stray2}));
    EXPECT_FALSE(stray1->activeSelf());
    EXPECT_FALSE(stray2->activeSelf());
}

TEST_F(ObjectPoolTest, BatchAcquireFromEnoughFreeObjectsHandsThemOutAsTheyAre) {
    auto first = pool.acquire(kItems, kCoin, 3, maker("Coin"));
    ASSERT_EQ(first.size(), 3u);
    pool.release(first);
    auto again = pool.acquire(kItems, kCoin, 2, maker("Coin"));
    // Free objects leave in the order they were released, so the first two go out and the third
    // stays.
    EXPECT_EQ(again, (std::vector<engine::SceneObject*>{first[0], first[1]}));
    for (auto* o : again) {
        // When the free list covers the whole request, objects come back still inactive and
        // unprepared, unlike with a single acquire. A caller of the batch form cannot count on
        // either step.
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(pooled(o).prepared, 0);
    }
    EXPECT_EQ(pool.available(kItems, kCoin), (std::vector<engine::SceneObject*>{first[2]}));
    EXPECT_EQ(pool.inUse(kItems, kCoin).size(), 2u);
}

TEST_F(ObjectPoolTest, BatchAcquireWithTooFewFreeTakesThemAllThenMakesTheRest) {
    auto first = pool.acquire(kItems, kCoin, 2, maker("Coin"));
    EXPECT_EQ(made, 2);
    pool.release(first);
    // Two are free and four are wanted, so both free ones are reused and prepared, then two more
    // are made. Numbering continues at 2 because the pool has already made objects 0 and 1.
    auto all = pool.acquire(kItems, kCoin, 4, maker("Coin"));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], first[0]);
    EXPECT_EQ(all[1], first[1]);
    EXPECT_EQ(all[2]->name(), "Coin_2");
    EXPECT_EQ(all[3]->name(), "Coin_3");
    for (auto* o : all) EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(pooled(all[0]).prepared, 1);
    EXPECT_EQ(pooled(all[2]).prepared, 0);
    EXPECT_TRUE(pool.available(kItems, kCoin).empty());
    EXPECT_EQ(pool.inUse(kItems, kCoin).size(), 4u);
}

TEST_F(ObjectPoolTest, DestroyedFreeObjectIsReportedAndReplaced) {
    auto two = pool.acquire(kItems, kCoin, 2, maker("Coin"));
    pool.release(two);
    // The destroyed object is still first in the free list. The next acquire must pass over it,
    // log one message and return the second object.
    engine::destroyImmediate(two[0]);
    engine::LogCapture log;
    engine::SceneObject* got = pool.acquire(kItems, kCoin, maker("Coin"));
    EXPECT_EQ(got, two[1]);
    EXPECT_EQ(log.count("[ObjectPool::acquire] entity is null, something is really wrong here."), 1);
    engine::destroyImmediate(got);
    // An empty batch is accepted and changes nothing, so with both earlier objects destroyed the
    // next acquire has to build a new one.
    pool.release(std::vector<engine::SceneObject*>{});
    engine::SceneObject* fresh = pool.acquire(kItems, kCoin, maker("Coin"));
    EXPECT_FALSE(fresh->isDestroyed());
    EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(ObjectPoolTest, CallerErrorsRaiseErrorsNamingTheMethod) {
    auto& bare = scene().createObject("Bare");
    try {
        // Without a pooled component the object has no group to be filed under, so release throws.
        pool.release(&bare);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(e.what()).rfind("[ObjectPool::release]", 0), 0u) << e.what();
    }
    // A generator that returns null raises an error instead of passing the null on to the caller.
    EXPECT_THROW(pool.acquire(kItems, kCoin, [] { return static_cast<engine::SceneObject*>(nullptr); }),
                 std::logic_error);

    // A disabled pool refuses to hand out objects, even with a working generator.
    pool.setEnabled(false);
    try {
        pool.acquire(kItems, kCoin, maker("Coin"));
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("[ObjectPool::acquire]", 0), 0u) << e.what();
    }
}

}  // namespace pool_test
