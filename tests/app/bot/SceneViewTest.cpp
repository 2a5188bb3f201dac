#include "app/bot/SceneView.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "game/harvest/HairCut.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

class SceneViewTest : public testing_support::RuntimeTest {
protected:
    SceneObject& make(const char* name, SceneObject* parent = nullptr) {
        SceneObject& o = rt->createObject(name);
        if (parent) o.transform().setParent(&parent->transform());
        return o;
    }
    static std::vector<std::string> ownersOf(const std::vector<Ref<Button>>& buttons) {
        std::vector<std::string> names;
        for (const auto& b : buttons) names.push_back(b->sceneObject().name());
        return names;
    }
    template <class T>
    static std::vector<T*> raw(const std::vector<Ref<T>>& refs) {
        std::vector<T*> out;
        for (const auto& r : refs) out.push_back(r.get());
        return out;
    }
};

// The bot decides from the view instead of the runtime's lookups, so the view must hold the same
// objects in the same order: which button counts as "next", which tuft is nearest on a tie and
// which joystick is steered all follow from that order.
TEST_F(SceneViewTest, HoldsWhatTheRuntimesLookupsReturnInTheirOrder) {
    SceneObject& root = make("Root");
    SceneObject& hidden = make("Hidden", &root);
    hidden.addComponent<Button>();
    hidden.addComponent<Joystick>();
    hidden.setTag("Player");
    make("HiddenChild", &hidden).addComponent<Button>();
    hidden.setActive(false);  // the whole subtree is passed over

    SceneObject& pair = make("Pair", &root);
    pair.addComponent<Button>();
    pair.addComponent<Button>().setEnabled(false);  // left out, its enabled sibling kept
    // The first joystick of an object decides: disabled, the object is passed over although its
    // second one is enabled.
    SceneObject& sticks = make("Sticks", &root);
    sticks.addComponent<Joystick>().setEnabled(false);
    sticks.addComponent<Joystick>();
    SceneObject& stick = make("Stick", &root);
    stick.addComponent<Joystick>();
    make("Vehicle", &root).setTag("Player");
    make("Late", &root).addComponent<Button>();

    Scene& second = rt->createScene("second");
    rt->setActiveScene(second);
    make("SecondScene").addComponent<Button>();
    SceneObject& kept = make("Kept");
    kept.addComponent<Button>();
    kept.setPersistent();  // the persistent scene is walked first

    bot::SceneView view;
    view.refresh(*rt);
    EXPECT_EQ(ownersOf(view.buttons), (std::vector<std::string>{"Kept", "Pair", "Late", "SecondScene"}));
    EXPECT_EQ(raw(view.buttons), rt->findObjectsOfType<Button>());
    ASSERT_NE(view.joystick.get(), nullptr);
    EXPECT_EQ(&view.joystick->sceneObject(), &stick);
    EXPECT_EQ(view.joystick.get(), rt->findObjectOfType<Joystick>());
    ASSERT_NE(view.player.get(), nullptr);
    EXPECT_EQ(view.player->name(), "Vehicle");
    EXPECT_EQ(view.player.get(), rt->findWithTag("Player"));
    EXPECT_TRUE(view.tufts.empty());
    EXPECT_TRUE(view.tuftColliders.empty());
    EXPECT_EQ(view.pieceManager.get(), nullptr);
    EXPECT_EQ(view.upgradeBuilding.get(), nullptr);

    // A second look follows the changes and keeps nothing from the first.
    hidden.setActive(true);
    stick.setActive(false);
    sticks.getComponent<Joystick>()->setEnabled(true);
    kept.getComponent<Button>()->setEnabled(false);
    view.refresh(*rt);
    EXPECT_EQ(ownersOf(view.buttons), (std::vector<std::string>{"Hidden", "HiddenChild", "Pair", "Late", "SecondScene"}));
    EXPECT_EQ(raw(view.buttons), rt->findObjectsOfType<Button>());
    EXPECT_EQ(view.joystick.get(), hidden.getComponent<Joystick>());
    EXPECT_EQ(view.joystick.get(), rt->findObjectOfType<Joystick>());
    EXPECT_EQ(view.player.get(), &hidden);
    EXPECT_EQ(view.player.get(), rt->findWithTag("Player"));
}

// Each tuft comes with its object's first collider, wherever it sits among the components.
TEST_F(SceneViewTest, PairsEachTuftWithItsObjectsFirstCollider) {
    SceneObject& after = make("ColliderFirst");
    after.addComponent<engine::SphereCollider>();
    after.addComponent<HairCut>();
    SceneObject& before = make("TuftFirst");
    before.addComponent<HairCut>();
    before.addComponent<engine::BoxCollider>().setEnabled(false);  // disabled, still its collider
    before.addComponent<engine::SphereCollider>();
    make("Bare").addComponent<HairCut>();

    bot::SceneView view;
    view.refresh(*rt);
    ASSERT_EQ(raw(view.tufts), rt->findObjectsOfType<HairCut>());
    ASSERT_EQ(view.tuftColliders.size(), 3u);
    for (size_t i = 0; i < view.tufts.size(); ++i)
        EXPECT_EQ(view.tuftColliders[i].get(), view.tufts[i]->getComponent<engine::Collider>()) << i;
    EXPECT_NE(view.tuftColliders[0].get(), nullptr);
    EXPECT_EQ(view.tuftColliders[1].get(), before.getComponent<engine::BoxCollider>());
    EXPECT_EQ(view.tuftColliders[2].get(), nullptr);
}

// The view is walked every few frames, not every frame: between two walks what it holds may be
// destroyed (it must read as empty, never dangle), and what appears is seen at the next walk.
TEST_F(SceneViewTest, BetweenWalksTheGoneReadAsEmptyAndTheNewWaitForTheNextWalk) {
    SceneObject& doomed = make("Doomed");
    doomed.addComponent<HairCut>();
    doomed.addComponent<engine::SphereCollider>();
    doomed.transform().setPosition({3, 0, 4});
    make("Stays").addComponent<Button>();

    bot::SceneView view;
    ASSERT_TRUE(view.refreshIfDue(*rt, 100, false));  // the first call always walks
    ASSERT_EQ(view.tufts.size(), 1u);
    EXPECT_EQ(view.tuftPositions[0], (engine::Vector3{3, 0, 4}));
    destroyImmediate(&doomed);
    make("Late").addComponent<Button>();
    EXPECT_EQ(view.tufts[0].get(), nullptr);
    EXPECT_EQ(view.tuftColliders[0].get(), nullptr);

    EXPECT_FALSE(view.refreshIfDue(*rt, 100 + bot::SceneView::kRefreshFrames - 1, false));
    EXPECT_EQ(ownersOf(view.buttons), (std::vector<std::string>{"Stays"}));
    EXPECT_TRUE(view.refreshIfDue(*rt, 100 + bot::SceneView::kRefreshFrames, false));
    EXPECT_EQ(ownersOf(view.buttons), (std::vector<std::string>{"Stays", "Late"}));
    EXPECT_TRUE(view.tufts.empty());
    EXPECT_TRUE(view.tuftPositions.empty());
    // A forced walk (a new level is up) does not wait; nor does one after the frame count restarts.
    EXPECT_TRUE(view.refreshIfDue(*rt, 100 + bot::SceneView::kRefreshFrames + 1, true));
    EXPECT_TRUE(view.refreshIfDue(*rt, 3, false));
    EXPECT_EQ(view.walks(), 4);
}

}  // namespace
