/*
 * Clones object trees and checks what the copy takes over and what it gets anew. Part supplies a
 * plain field, references into and out of the tree, and a record of what awake saw. One test
 * clones a live tree, another a template loaded through its own runtime, and the last a component
 * type the registry does not know.
 */
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace instantiate_test {

struct Part : Component {
    int hp = 5;
    Ref<SceneObject> inner;    // inside the cloned tree
    Ref<SceneObject> outside;  // outside it
    bool awokeWithChild = false;
    static void reflect(TypeBuilder<Part>& t) {
        t.field("hp", &Part::hp).field("inner", &Part::inner).field("outside", &Part::outside);
    }
    // Looks at the first child during awake, because a later check could not tell whether the
    // child was already active at that moment.
    void awake() override {
        awokeWithChild =
            transform().childCount() > 0 && transform().getChild(0)->sceneObject().activeInHierarchy();
    }
};
ENGINE_TYPE(Part, engine::Component)

using InstantiateTest = testing_support::RuntimeTest;

TEST_F(InstantiateTest, CloneCopiesFieldsAndRemapsInnerReferences) {
    auto& world = createObject("world");
    auto& root = createObject("root");
    auto& child = createObject("child");
    child.transform().setParent(&root.transform());
    child.transform().setLocalPosition({0, 1, 0});
    auto& p = root.addComponent<Part>();
    p.hp = 42;
    p.inner.reset(&child);
    p.outside.reset(&world);

    auto& parent = createObject("parent");
    parent.transform().setPosition({10, 0, 0});
    SceneObject& clone = instantiate(root, &parent.transform());
    auto* cp = clone.getComponent<Part>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(clone.name(), "root(Clone)");
    EXPECT_EQ(cp->hp, 42);
    ASSERT_TRUE(cp->inner);
    // A reference into the tree must move to the clone's own child, while one leading outside
    // keeps its target.
    EXPECT_NE(cp->inner.get(), &child);
    EXPECT_EQ(cp->inner->parent(), &clone);
    EXPECT_EQ(cp->outside.get(), &world);
    EXPECT_TRUE(cp->awokeWithChild);  // children are active when the clone wakes
    EXPECT_EQ(clone.transform().position(), Vector3(10, 0, 0));
    // The parent stands at (10,0,0), the clone's root adds nothing and the child's local offset is
    // (0,1,0), which gives (10,1,0).
    EXPECT_EQ(cp->inner->transform().position(), Vector3(10, 1, 0));
    EXPECT_NE(clone.instanceId(), root.instanceId());
}

TEST_F(InstantiateTest, TemplateCloneAtPositionAndRotation) {
    testing_support::TempDir assets;
    assets.write("templates/Box.json",
                 R"({"objects":[{"id":1,"name":"Box","components":[{"type":"Part","fields":{"hp":3}}]}]})");
    engine::RuntimeOptions o;
    o.assetsDir = assets.path();
    engine::Runtime own(o);
    own.createScene("S");
    SceneObject* tmpl = Resources::loadTemplate("templates/Box");
    ASSERT_NE(tmpl, nullptr);
    SceneObject& a = instantiate(*tmpl, Vector3(1, 2, 3), math::euler(0, 90, 0));
    EXPECT_TRUE(a.activeInHierarchy());
    EXPECT_EQ(a.getComponent<Part>()->hp, 3);
    // A quarter turn about y swings forward from the z axis onto +x; the tolerance absorbs
    // rounding in the rotation.
    EXPECT_NEAR(a.transform().forward().x, 1.0f, 1e-5f);
    EXPECT_EQ(a.transform().position(), Vector3(1, 2, 3));
    EXPECT_FALSE(tmpl->activeInHierarchy());
}

TEST_F(InstantiateTest, UnregisteredComponentCannotBeCloned) {
    // Has no ENGINE_TYPE line, so cloning cannot look the type up and throws.
    struct Local : Component {};
    auto& o = createObject("o");
    o.addComponent<Local>();
    EXPECT_THROW(instantiate(o), std::runtime_error);
}

}  // namespace instantiate_test
