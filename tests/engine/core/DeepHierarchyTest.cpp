// Hierarchies far deeper than any level: every walk of the runtime must work without recursion
// and in time linear in the depth.
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace deep_hierarchy {

// Totals of the hook calls over the whole chain, plus the depths at which the first and last awake
// ran. -1 means that no awake has run yet.
struct Counts {
    int awake = 0, enable = 0, disable = 0, destroy = 0;
    int firstAwake = -1, lastAwake = -1;
};
// Lets the hooks reach the running test's counters. It must be set before a Link awakes and stay
// valid until the last one is destroyed.
Counts* g_counts = nullptr;

struct Link : Component {
    int depth = 0;
    void awake() override {
        if (g_counts->firstAwake < 0) g_counts->firstAwake = depth;
        g_counts->lastAwake = depth;
        ++g_counts->awake;
    }
    void onEnable() override { ++g_counts->enable; }
    void onDisable() override { ++g_counts->disable; }
    void onDestroy() override { ++g_counts->destroy; }
};

constexpr int kDepth = 20000;

// Builds one chain of kDepth objects, each the child of the one before.
class ChainSource final : public SceneSource {
public:
    std::string sceneName() const override { return "Chain"; }
    std::string scenePath() const override { return "scenes/Chain"; }
    int buildIndex() const override { return -1; }
    float buildStep(Scene& into) override {
        SceneObject* parent = nullptr;
        for (int i = 0; i < kDepth; ++i) {
            SceneObject& o = into.createObject("link" + std::to_string(i));
            // The depth is assigned after the component is added, so awake sees it only because
            // hooks wait until the chain is built. If awake ran inside addComponent, every Link
            // would report 0.
            o.addComponent<Link>().depth = i;
            o.transform().setLocalPosition({0, 1, 0});
            // Passing false keeps the local position, so each link adds 1 to the height of its
            // parent.
            if (parent) o.transform().setParent(&parent->transform(), false);
            parent = &o;
        }
        return 1.0f;
    }
};

class DeepHierarchyTest : public RuntimeTest {
protected:
    DeepHierarchyTest() { g_counts = &counts; }
    ~DeepHierarchyTest() override {
        // Destroying the runtime can still call onDestroy on remaining links, so it must happen
        // while the pointer and the counters are valid.
        rt.reset();
        g_counts = nullptr;
    }
    Counts counts;
};

TEST_F(DeepHierarchyTest, AChainThousandsDeepLoadsRunsAndGoesWithoutExhaustingTheStack) {
    rt->loadScene(std::make_unique<ChainSource>(), LoadSceneMode::Single);
    frames(1);
    Scene* chain = rt->activeScene();
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->rootCount(), 1);
    EXPECT_EQ(counts.awake, kDepth);
    EXPECT_EQ(counts.enable, kDepth);
    EXPECT_EQ(counts.firstAwake, 0);  // parents first
    EXPECT_EQ(counts.lastAwake, kDepth - 1);

    SceneObject& root = *chain->rootObjects()[0];
    Transform* leaf = &root.transform();
    while (leaf->childCount() > 0) leaf = leaf->getChild(0);
    // 20000 links, each one unit above its parent, put the leaf at 20000, a value float holds
    // exactly.
    EXPECT_FLOAT_EQ(leaf->position().y, static_cast<float>(kDepth));
    root.transform().setPosition({0, 10, 0});
    // The root moves from 1 to 10, so the leaf rises by 9. It was read just before, so a cached
    // world position must be refreshed.
    EXPECT_FLOAT_EQ(leaf->position().y, static_cast<float>(kDepth + 9));
    EXPECT_EQ(rt->find("link19999"), &leaf->sceneObject());

    root.setActive(false);
    EXPECT_EQ(counts.disable, kDepth);
    root.setActive(true);
    // Each link is enabled a second time, which doubles the total.
    EXPECT_EQ(counts.enable, 2 * kDepth);
    destroyImmediate(root);
    EXPECT_EQ(counts.destroy, kDepth);
    frames(1);
}

}  // namespace deep_hierarchy
