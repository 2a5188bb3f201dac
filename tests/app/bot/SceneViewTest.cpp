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
    static std::vector<std::string> ownersOf(const std::vector<Button*>& buttons) {
        std::vector<std::string> names;
        for (const Button* b : buttons) names.push_back(b->sceneObject().name());
        return names;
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
    EXPECT_EQ(view.buttons, rt->findObjectsOfType<Button>());
    ASSERT_NE(view.joystick, nullptr);
    EXPECT_EQ(&view.joystick->sceneObject(), &stick);
    EXPECT_EQ(view.joystick, rt->findObjectOfType<Joystick>());
    ASSERT_NE(view.player, nullptr);
    EXPECT_EQ(view.player->name(), "Vehicle");
    EXPECT_EQ(view.player, rt->findWithTag("Player"));
    EXPECT_TRUE(view.tufts.empty());
    EXPECT_TRUE(view.tuftColliders.empty());
    EXPECT_EQ(view.pieceManager, nullptr);
    EXPECT_EQ(view.upgradeBuilding, nullptr);

    // A second look follows the changes and keeps nothing from the first.
    hidden.setActive(true);
    stick.setActive(false);
    sticks.getComponent<Joystick>()->setEnabled(true);
    kept.getComponent<Button>()->setEnabled(false);
    view.refresh(*rt);
    EXPECT_EQ(ownersOf(view.buttons), (std::vector<std::string>{"Hidden", "HiddenChild", "Pair", "Late", "SecondScene"}));
    EXPECT_EQ(view.buttons, rt->findObjectsOfType<Button>());
    EXPECT_EQ(view.joystick, hidden.getComponent<Joystick>());
    EXPECT_EQ(view.joystick, rt->findObjectOfType<Joystick>());
    EXPECT_EQ(view.player, &hidden);
    EXPECT_EQ(view.player, rt->findWithTag("Player"));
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
    ASSERT_EQ(view.tufts, rt->findObjectsOfType<HairCut>());
    ASSERT_EQ(view.tuftColliders.size(), 3u);
    for (size_t i = 0; i < view.tufts.size(); ++i)
        EXPECT_EQ(view.tuftColliders[i], view.tufts[i]->getComponent<engine::Collider>()) << i;
    EXPECT_NE(view.tuftColliders[0], nullptr);
    EXPECT_EQ(view.tuftColliders[1], before.getComponent<engine::BoxCollider>());
    EXPECT_EQ(view.tuftColliders[2], nullptr);
}

}  // namespace
