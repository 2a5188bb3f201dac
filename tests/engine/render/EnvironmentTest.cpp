/*
 * Shows which Environment component is in force: the first enabled one, or null when there is
 * none. The components come from a scene text, so the reading of their fields is tested along the
 * way.
 */
#include "engine/render/Environment.h"

#include "engine/assets/Scenes.h"
#include "engine/core/SceneObject.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using EnvironmentTest = testing_support::RuntimeTest;

TEST_F(EnvironmentTest, TheFirstEnabledOneCountsAndItsFieldsComeFromSceneFiles) {
    EXPECT_EQ(Environment::current(), nullptr);
    auto op = Scenes::loadFromText(R"({"objects": [
        {"id": 1, "name": "Sky", "components": [{"type": "Environment", "id": 2, "fields": {
         "skyColor": "#102030", "fog": false, "fogEndDistance": 90, "shadowDistance": 35}}]},
        {"id": 3, "name": "Other", "components": [{"type": "Environment", "id": 4}]}]})",
                                   "scenes/Env.json");
    // Loading completes during a frame, so the operation's error and the new objects are looked at
    // only after one has run.
    frames(1);
    ASSERT_TRUE(op->error().empty()) << op->error();
    const Environment* first = Environment::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sceneObject().name(), "Sky");
    // The colour text holds red, green and blue as hex pairs, so green is 0x20, or 32/255.
    EXPECT_NEAR(first->skyColor.g, 0x20 / 255.0f, 1e-6f);
    EXPECT_FALSE(first->fog);
    EXPECT_FLOAT_EQ(first->fogEndDistance, 90.0f);
    EXPECT_FLOAT_EQ(first->shadowDistance, 35.0f);

    // Disabled, the next one counts; with none left the defaults apply again.
    Environment* sky = nullptr;
    Environment* other = nullptr;
    // The conditional picks which of the two pointers receives the component, whatever order the
    // search returns them in.
    for (Environment* e : rt->findObjectsOfType<Environment>()) (e == first ? sky : other) = e;
    ASSERT_NE(other, nullptr);
    sky->setEnabled(false);
    EXPECT_EQ(Environment::current(), other);
    other->sceneObject().setActive(false);
    EXPECT_EQ(Environment::current(), nullptr);
}

}  // namespace
